// The index expression parser and evaluator on hostile expressions and record bytes.
// Input: a flags byte, the expression, a NUL, then the record (cut or blank-padded to the record length).
// Flags: 1 the Visual FoxPro table (I, B, Y, T fields too), 2 code page 850 (else 1252).
#include "support/ExpressionShape.h"
#include "support/FuzzFiles.h"

#include "tables/IndexExpression.h"
#include "tables/TableError.h"

#include <cstring>
#include <memory>

namespace {

const tables::TableShape& Shape(uint8_t flags)
{
    static const tables::TableShape shapes[] = {
        fuzz::ExpressionShape(false, 1252), fuzz::ExpressionShape(true, 1252),
        fuzz::ExpressionShape(false, 850), fuzz::ExpressionShape(true, 850)};
    return shapes[flags & 3];
}

bool Same(const tables::ExprValue& a, const tables::ExprValue& b)
{
    using Type = tables::ExprValue::Type;
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case Type::Character: return a.text == b.text;
    case Type::Numeric: return a.number == b.number || (a.number != a.number && b.number != b.number);
    case Type::Date: return a.julian == b.julian;
    case Type::Logical: return a.logical == b.logical;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t flags = in.Byte();
    const QByteArray text = in.Until('\0');
    const QByteArray bytes = in.Rest();
    const tables::TableShape& shape = Shape(flags);
    // Exactly the record's bytes, so a read past its end is caught.
    const auto record = std::make_unique<char[]>(shape.recordLength);
    std::memset(record.get(), ' ', shape.recordLength);
    std::memcpy(record.get(), bytes.constData(), std::min<size_t>(size_t(bytes.size()), shape.recordLength));
    try {
        const auto e = tables::IndexExpression::Parse(text, shape);
        const tables::ExprValue v = e.Evaluate(record.get());
        fuzz::Check(v.type == e.ResultType(), "the value's type is not the one parsed", QString::fromLatin1(text));
        fuzz::Check(v.text.size() <= 65535, "a text longer than an expression builds", QString::fromLatin1(text));
        fuzz::Check(v.julian >= 0 && v.julian <= 5373484, "a date outside years 1-9999", QString::fromLatin1(text));
        fuzz::Check(Same(v, e.Evaluate(record.get())), "two evaluations differ", QString::fromLatin1(text));
    } catch (const tables::TableError& err) {
        fuzz::Check(err.kind() == tables::TableError::Kind::Usage, "a refusal that is not a usage error",
                    err.message());
        fuzz::Check(err.message().contains(QString::fromLatin1(text)), "a refusal that does not name the expression",
                    err.message());
    }
    return 0;
}
