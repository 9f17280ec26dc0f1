#pragma once
// Key and FOR expressions of index tags (FoxPro syntax), evaluated over a raw record.
//
//     auto key = IndexExpression::Parse("UPPER(NOMBRE)+DTOS(FECHA)", shape);
//     ExprValue v = key.Evaluate(recordBytes);   // Character: the code-page bytes of the key
//
// Parse throws TableError(Usage) naming the expression when it uses a field, function or operator
// the engine cannot evaluate, or does not parse; a tag with such an expression is never written.
#include "tables/Dbf.h"

#include <QByteArray>
#include <cstdint>
#include <memory>

namespace tables {

struct ExprValue {
    enum class Type { Character, Numeric, Date, Logical };
    Type type = Type::Character;
    QByteArray text;    // Character: bytes in the table's code page
    double number = 0;  // Numeric
    int64_t julian = 0; // Date: Julian day number, 0 when blank
    bool logical = false;
};

class IndexExpression {
public:
    static IndexExpression Parse(const QByteArray& text, const TableShape& shape);

    const QByteArray& Text() const { return text_; }
    ExprValue::Type ResultType() const;
    // record: recordLength bytes of one row, the deleted flag first.
    ExprValue Evaluate(const char* record) const;

    struct Node;

private:
    QByteArray text_;
    std::shared_ptr<const Node> root_;
};

} // namespace tables
