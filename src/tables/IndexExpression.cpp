#include "tables/IndexExpression.h"

#include "tables/TableError.h"

#include <QDate>

namespace tables {

// For now an expression is one field of the table.
struct IndexExpression::Node {
    int field = -1;
    FieldDef def;
    uint32_t offset = 0;
    ExprValue::Type type = ExprValue::Type::Character;
};

namespace {

ExprValue::Type TypeOfField(char type)
{
    switch (type) {
    case 'C':
        return ExprValue::Type::Character;
    case 'N':
    case 'F':
        return ExprValue::Type::Numeric;
    case 'D':
        return ExprValue::Type::Date;
    case 'L':
        return ExprValue::Type::Logical;
    default:
        throw TableError(TableError::Kind::Usage, QStringLiteral("Unsupported field type %1").arg(QChar(type)));
    }
}

} // namespace

IndexExpression IndexExpression::Parse(const QByteArray& text, const TableShape& shape)
{
    const QByteArray name = text.trimmed().toUpper();
    for (size_t i = 0; i < shape.fields.size(); ++i) {
        if (shape.fields[i].name.toLatin1() != name)
            continue;
        auto node = std::make_shared<Node>();
        node->field = int(i);
        node->def = shape.fields[i];
        node->offset = shape.offsets[i];
        try {
            node->type = TypeOfField(node->def.type);
        } catch (const TableError& e) {
            throw TableError(TableError::Kind::Usage,
                             QStringLiteral("Cannot evaluate index expression %1: %2")
                                 .arg(QString::fromLatin1(text), e.message()));
        }
        IndexExpression e;
        e.text_ = text;
        e.root_ = std::move(node);
        return e;
    }
    throw TableError(TableError::Kind::Usage,
                     QStringLiteral("Cannot evaluate index expression %1").arg(QString::fromLatin1(text)));
}

ExprValue::Type IndexExpression::ResultType() const { return root_->type; }

ExprValue IndexExpression::Evaluate(const char* record) const
{
    const char* p = record + root_->offset;
    const int width = root_->def.length;
    ExprValue v;
    v.type = root_->type;
    switch (v.type) {
    case ExprValue::Type::Character:
        v.text = QByteArray(p, width);
        break;
    case ExprValue::Type::Numeric:
        v.number = QByteArray(p, width).trimmed().replace(',', '.').toDouble();
        break;
    case ExprValue::Type::Date: {
        const QDate d = QDate::fromString(QString::fromLatin1(p, 8), QStringLiteral("yyyyMMdd"));
        v.julian = d.isValid() ? d.toJulianDay() : 0;
        break;
    }
    case ExprValue::Type::Logical:
        v.logical = *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
        break;
    }
    return v;
}

} // namespace tables
