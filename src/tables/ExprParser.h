#pragma once
// The parser of index expressions (FoxPro syntax): names resolved to fields, types checked.
#include "tables/ExprNode.h"

namespace tables {

// Nesting beyond this (parentheses, calls, operators, operands of one chain) is refused.
inline constexpr int kMaxExprDepth = 64;

// Throws TableError(Usage) naming the expression and the cause.
std::unique_ptr<IndexExpression::Node> ParseExpression(const QByteArray& text, const TableShape& shape);

} // namespace tables
