/*
 * Evaluates a parsed expression tree against the bytes of one record. Eval dispatches on each
 * node's op: leaves read a field or return a literal, text functions go to EvalText and
 * two-operand operators to EvalBinary, each recursing into Eval for its arguments. The parser
 * already checked types, so each branch reads only the ExprValue member its node's type promises.
 * Text results pass through TextValue, which holds them to kMaxExprText bytes.
 */
#include "tables/IndexExpression.h"

#include "tables/ExprFormat.h"
#include "tables/ExprNode.h"
#include "tables/ExprParser.h"

#include <algorithm>

namespace tables {
namespace {

using Node = IndexExpression::Node;
using Type = ExprValue::Type;

// Declared ahead because CountArg, EvalText and EvalBinary call it before its definition.
ExprValue Eval(const Node& n, const char* record);

ExprValue TextValue(QByteArray text)
{
    ExprValue v;
    if (text.size() > kMaxExprText)
        text.truncate(kMaxExprText);
    v.text = std::move(text);
    return v;
}

ExprValue NumberValue(double number)
{
    ExprValue v;
    v.type = Type::Numeric;
    v.number = number;
    return v;
}

ExprValue DateValue(int64_t julian)
{
    ExprValue v;
    v.type = Type::Date;
    v.julian = julian;
    return v;
}

ExprValue LogicalValue(bool logical)
{
    ExprValue v;
    v.type = Type::Logical;
    v.logical = logical;
    return v;
}

// Reads at the offset and width the parser checked against the record length, so record must point
// to a whole record.
ExprValue ReadField(const Node& n, const char* record)
{
    const char* p = record + n.offset;
    switch (n.coding) {
    case FieldCoding::Text:
        return TextValue(QByteArray(p, n.width));
    case FieldCoding::Date:
        return DateValue(JulianOfField(p));
    case FieldCoding::Logical:
        return LogicalValue(LogicalTrue(*p));
    default:
        return NumberValue(NumberOfField(n.coding, p, n.width));
    }
}

// Text order with SET EXACT OFF: equal once the right side is used up.
int CompareText(const QByteArray& l, const QByteArray& r)
{
    const qsizetype common = std::min(l.size(), r.size());
    for (qsizetype i = 0; i < common; ++i) {
        const auto a = static_cast<unsigned char>(l[i]), b = static_cast<unsigned char>(r[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    // "ABC" against "AB" gives 0 because the right side ran out; "AB" against "ABC" gives -1.
    return l.size() >= r.size() ? 0 : -1;
}

template <typename T>
int CompareScalar(T l, T r)
{
    return l < r ? -1 : r < l ? 1 : 0;
}

bool Compare(CompareOp op, const ExprValue& l, const ExprValue& r)
{
    // == on text compares whole strings, so "ABC" == "AB" is false where "ABC" = "AB" is true. For
    // other types Exact falls through and acts as Equal.
    if (op == CompareOp::Exact && l.type == Type::Character)
        return l.text == r.text;
    int c = 0;
    switch (l.type) {
    case Type::Character: c = CompareText(l.text, r.text); break;
    case Type::Numeric: c = CompareScalar(l.number, r.number); break;
    case Type::Date: c = CompareScalar(l.julian, r.julian); break;
    // Only equal or not; the parser allows nothing but equality operators on logical values.
    case Type::Logical: c = l.logical == r.logical ? 0 : 1; break;
    }
    switch (op) {
    case CompareOp::Equal:
    case CompareOp::Exact: return c == 0;
    case CompareOp::NotEqual: return c != 0;
    case CompareOp::Less: return c < 0;
    case CompareOp::Greater: return c > 0;
    case CompareOp::LessEqual: return c <= 0;
    case CompareOp::GreaterEqual: return c >= 0;
    }
    return false;
}

qsizetype TrailingBlanks(const QByteArray& t)
{
    qsizetype n = 0;
    while (n < t.size() && t[t.size() - 1 - n] == ' ')
        ++n;
    return n;
}

qsizetype LeadingBlanks(const QByteArray& t)
{
    qsizetype n = 0;
    while (n < t.size() && t[n] == ' ')
        ++n;
    return n;
}

QByteArray Substr(const QByteArray& t, int start, int count)
{
    // start is 1-based: SUBSTR("HELLO", 2, 3) gives "ELL". A start outside the text or a count of
    // zero or less gives empty text, and mid clips a count that runs past the end.
    if (start < 1 || start > t.size() || count <= 0)
        return {};
    return t.mid(start - 1, count);
}

QByteArray Pad(const QByteArray& t, int size, const QByteArray& fill, bool left)
{
    if (size <= 0)
        return {};
    size = std::min(size, kMaxExprText);
    if (t.size() >= size)
        return t.left(size);
    // Only the first byte of the fill text is used, a blank when none is given: PADL("AB", 4, "*")
    // gives "**AB".
    const QByteArray padding(size - t.size(), fill.isEmpty() ? ' ' : fill[0]);
    return left ? padding + t : t + padding;
}

QByteArray Concat(QByteArray l, const QByteArray& r)
{
    // Appends only as much of r as still fits under kMaxExprText.
    l.append(r.constData(), std::min(r.size(), qsizetype(kMaxExprText) - l.size()));
    return l;
}

// text - text: the left side's trailing blanks move to the end.
QByteArray ConcatTrim(QByteArray l, const QByteArray& r)
{
    // "AB  " - "CD" gives "ABCD  ": two blanks cut, "CD" appended, two blanks put back, the blanks
    // also capped by kMaxExprText.
    const qsizetype blanks = TrailingBlanks(l);
    l.truncate(l.size() - blanks);
    l = Concat(std::move(l), r);
    l.append(std::min(blanks, qsizetype(kMaxExprText) - l.size()), ' ');
    return l;
}

// Argument i as a count (length, position), `absent` when not given.
int CountArg(const Node& n, size_t i, int absent, const char* record)
{
    // CountOf clamps the value and turns NaN into 0.
    return n.args.size() > i ? CountOf(Eval(*n.args[i], record).number) : absent;
}

ExprValue EvalText(const Node& n, const char* record)
{
    QByteArray t = Eval(*n.args[0], record).text;
    auto count = [&](size_t i, int absent) { return CountArg(n, i, absent, record); };
    switch (n.op) {
    case ExprOp::ChangeCase: {
        char* p = t.data();
        for (qsizetype i = 0; i < t.size(); ++i)
            p[i] = n.caseMap[static_cast<unsigned char>(p[i])];
        break;
    }
    case ExprOp::Substr: {
        const int start = count(1, 1);
        // The count defaults to the text's length, so SUBSTR("HELLO", 2) gives "ELLO".
        t = Substr(t, start, count(2, int(t.size())));
        break;
    }
    // A negative count is raised to 0, giving empty text.
    case ExprOp::Left: t.truncate(std::max(0, count(1, 0))); break;
    case ExprOp::Right: t = t.right(std::max(0, count(1, 0))); break;
    // Trailing blanks go first, then leading ones.
    case ExprOp::Alltrim: t.truncate(t.size() - TrailingBlanks(t)); t.remove(0, LeadingBlanks(t)); break;
    case ExprOp::Rtrim: t.truncate(t.size() - TrailingBlanks(t)); break;
    case ExprOp::Ltrim: t.remove(0, LeadingBlanks(t)); break;
    case ExprOp::Padl:
    case ExprOp::Padr: {
        const int size = count(1, 0);
        const QByteArray fill = n.args.size() > 2 ? Eval(*n.args[2], record).text : QByteArray();
        t = Pad(t, size, fill, n.op == ExprOp::Padl);
        break;
    }
    // VAL leaves here with a number instead of passing through TextValue.
    case ExprOp::Val: return NumberValue(FoxVal(t.constData(), int(t.size())));
    default: break;
    }
    return TextValue(std::move(t));
}

ExprValue EvalBinary(const Node& n, const char* record)
{
    ExprValue l = Eval(*n.args[0], record);
    // The right side is not evaluated when the left already decides .AND. or .OR.
    if (n.op == ExprOp::And && !l.logical)
        return LogicalValue(false);
    if (n.op == ExprOp::Or && l.logical)
        return LogicalValue(true);
    const ExprValue r = Eval(*n.args[1], record);
    switch (n.op) {
    case ExprOp::Concat: return TextValue(Concat(std::move(l.text), r.text));
    case ExprOp::ConcatTrim: return TextValue(ConcatTrim(std::move(l.text), r.text));
    case ExprOp::Add: return NumberValue(l.number + r.number);
    case ExprOp::Subtract: return NumberValue(l.number - r.number);
    case ExprOp::DatePlus: return DateValue(MoveDate(l.julian, r.number));
    case ExprOp::DateMinus: return DateValue(MoveDate(l.julian, -r.number));
    // Julian day numbers subtract to a count of days.
    case ExprOp::DateDiff: return NumberValue(double(l.julian - r.julian));
    case ExprOp::Compare: return LogicalValue(Compare(n.compare, l, r));
    default: return LogicalValue(r.logical); // And, Or: the left side did not decide
    }
}

ExprValue Eval(const Node& n, const char* record)
{
    switch (n.op) {
    case ExprOp::Field: return ReadField(n, record);
    case ExprOp::Literal: return n.literal;
    // Byte 0 of a record is its deletion flag; '*' marks the record deleted.
    case ExprOp::Deleted: return LogicalValue(record[0] == '*');
    case ExprOp::Str: {
        const double v = Eval(*n.args[0], record).number;
        // STR's length defaults to 10 and its decimals to 0.
        return TextValue(FoxStr(v, CountArg(n, 1, 10, record), CountArg(n, 2, 0, record)));
    }
    case ExprOp::Dtos: return TextValue(Dtos(Eval(*n.args[0], record).julian));
    case ExprOp::Dtoc: return TextValue(Dtoc(Eval(*n.args[0], record).julian));
    // Only the chosen branch is evaluated.
    case ExprOp::Iif: return Eval(*n.args[Eval(*n.args[0], record).logical ? 1 : 2], record);
    case ExprOp::Negate: return NumberValue(-Eval(*n.args[0], record).number);
    case ExprOp::Not: return LogicalValue(!Eval(*n.args[0], record).logical);
    case ExprOp::ChangeCase:
    case ExprOp::Substr:
    case ExprOp::Left:
    case ExprOp::Right:
    case ExprOp::Alltrim:
    case ExprOp::Rtrim:
    case ExprOp::Ltrim:
    case ExprOp::Padl:
    case ExprOp::Padr:
    case ExprOp::Val: return EvalText(n, record);
    default: return EvalBinary(n, record);
    }
}

} // namespace

IndexExpression IndexExpression::Parse(const QByteArray& text, const TableShape& shape)
{
    IndexExpression e;
    e.text_ = text;
    // ParseExpression throws on a bad expression, so no half-built IndexExpression is returned.
    e.root_ = ParseExpression(text, shape);
    return e;
}

// With no tree, the type is Character and Evaluate gives a default ExprValue.
ExprValue::Type IndexExpression::ResultType() const { return root_ ? root_->type : ExprValue::Type::Character; }

ExprValue IndexExpression::Evaluate(const char* record) const { return root_ ? Eval(*root_, record) : ExprValue(); }

} // namespace tables
