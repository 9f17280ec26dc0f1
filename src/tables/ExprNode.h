#pragma once
// The parsed form of an index expression: a tree of typed nodes, every field offset and case table
// worked out at parse time, so evaluation only reads the record and computes.
#include "tables/IndexExpression.h"

#include <array>
#include <memory>
#include <vector>

namespace tables {

enum class ExprOp {
    Field,
    Literal,
    Deleted,
    ChangeCase, // UPPER, LOWER through caseMap
    Str,
    Dtos,
    Dtoc,
    Substr,
    Left,
    Right,
    Alltrim,
    Rtrim,
    Ltrim,
    Padl,
    Padr,
    Val,
    Iif,
    Concat,     // text + text
    ConcatTrim, // text - text: the left side's trailing blanks go to the end
    Add,
    Subtract,
    Negate,
    DatePlus,   // date + number, number + date
    DateMinus,  // date - number
    DateDiff,   // date - date
    Compare,
    And,
    Or,
    Not,
};

// How a field's bytes hold its value.
enum class FieldCoding { Text, NumberText, Int32, Double, Currency, Date, Logical };

enum class CompareOp { Equal, Exact, NotEqual, Less, Greater, LessEqual, GreaterEqual };

struct IndexExpression::Node {
    ExprOp op = ExprOp::Literal;
    ExprValue::Type type = ExprValue::Type::Character;
    // Field
    FieldCoding coding = FieldCoding::Text;
    uint32_t offset = 0;
    int width = 0;
    // Literal
    ExprValue literal;
    // Compare
    CompareOp compare = CompareOp::Equal;
    // ChangeCase: the byte each byte becomes
    std::array<char, 256> caseMap{};
    std::vector<std::unique_ptr<Node>> args;
    int depth = 1; // of the subtree
};

} // namespace tables
