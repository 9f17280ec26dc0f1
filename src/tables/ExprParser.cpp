/*
 * Turns the text of an index expression into a tree of typed nodes in one recursive-descent pass.
 * Advance lexes one token ahead into tok_, and each Parse method, from ParseOr down to
 * ParsePrimary, takes the tokens of its precedence level and returns a node whose type is already
 * checked, so evaluation never meets a mismatch. Field names are looked up in the table shape as
 * they are met, and each field's offset, width and coding are stored in its node. Depth is bounded
 * twice: Nesting counts recursion on the parser's own stack, and Make refuses trees deeper than
 * kMaxExprDepth. Every error leaves through Fail as a thrown TableError.
 */
#include "tables/ExprParser.h"

#include "tables/ExprFormat.h"
#include "tables/TableError.h"

#include <optional>

namespace tables {
namespace {

using Node = IndexExpression::Node;
using NodePtr = std::unique_ptr<Node>;
using Type = ExprValue::Type;

// True and False come from .T., .F., .Y. and .N.; Not comes from .NOT. or a lone !; a Compare
// token carries its operator in Token::compare.
enum class Tok { End, Name, String, Number, True, False, And, Or, Not, LParen, RParen, Comma, Plus, Minus, Compare };

struct Token {
    Tok kind = Tok::End;
    QByteArray text; // Name: upper case; String: the bytes between the delimiters
    double number = 0;
    CompareOp compare = CompareOp::Equal;
    // Lets ParsePrimary tell a function call from a field name without a second token of
    // lookahead; LexName sets it after skipping blanks, so "UPPER (X)" is a call too.
    bool call = false; // Name followed by '('
};

struct FunctionSpec {
    const char* name;
    ExprOp op;
    const char* args; // type of each argument: C N D L, or * for any; lower case when optional
};

// TRIM maps to the same op as RTRIM, and UPPER and LOWER share ChangeCase, told apart only by the
// case table ParseCall attaches. FindFunction returns the first entry that matches, so a prefix
// shared by two names would go to the one listed first.
constexpr FunctionSpec kFunctions[] = {
    {"ALLTRIM", ExprOp::Alltrim, "C"}, {"DELETED", ExprOp::Deleted, ""},     {"DTOC", ExprOp::Dtoc, "D"},
    {"DTOS", ExprOp::Dtos, "D"},       {"IIF", ExprOp::Iif, "L**"},          {"LEFT", ExprOp::Left, "CN"},
    {"LOWER", ExprOp::ChangeCase, "C"}, {"LTRIM", ExprOp::Ltrim, "C"},       {"PADL", ExprOp::Padl, "CNc"},
    {"PADR", ExprOp::Padr, "CNc"},     {"RIGHT", ExprOp::Right, "CN"},       {"RTRIM", ExprOp::Rtrim, "C"},
    {"STR", ExprOp::Str, "Nnn"},       {"SUBSTR", ExprOp::Substr, "CNn"},    {"TRIM", ExprOp::Rtrim, "C"},
    {"UPPER", ExprOp::ChangeCase, "C"}, {"VAL", ExprOp::Val, "C"},
};

// FoxPro takes a function name cut down to four letters or more.
const FunctionSpec* FindFunction(const QByteArray& name)
{
    // A name under four letters must match whole: SUBS finds SUBSTR, but SUB is only compared to
    // full names and fails. Names arrive upper-cased from ReadName, so this comparison is
    // case-sensitive.
    for (const FunctionSpec& f : kFunctions) {
        const QByteArray full(f.name);
        if (name == full || (name.size() >= 4 && full.startsWith(name)))
            return &f;
    }
    return nullptr;
}

// Used only to word error messages.
const char* TypeName(Type t)
{
    switch (t) {
    case Type::Character: return "character";
    case Type::Numeric: return "numeric";
    case Type::Date: return "date";
    case Type::Logical: return "logical";
    }
    return "?";
}

// Maps a letter of FunctionSpec::args to the type the argument must have; 'C', 'c' and any other
// byte give Character, so '*' has to be filtered out before this is called.
Type TypeOfLetter(char c)
{
    switch (c) {
    case 'N': case 'n': return Type::Numeric;
    case 'D': case 'd': return Type::Date;
    case 'L': case 'l': return Type::Logical;
    default: return Type::Character;
    }
}

bool NameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool NamePart(char c) { return NameStart(c) || (c >= '0' && c <= '9'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }

class Parser {
public:
    Parser(const QByteArray& text, const TableShape& shape) : text_(text), shape_(shape) {}

    // Advance primes tok_ before the first Parse call. Any token left after ParseOr returns, such
    // as the ')' in "A)", means the text holds more than one expression.
    NodePtr ParseAll()
    {
        Advance();
        NodePtr root = ParseOr();
        if (tok_.kind != Tok::End)
            Fail("unexpected " + Describe(tok_));
        return root;
    }

private:
    // Counts one level of nesting for as long as it lives.
    class Nesting {
    public:
        // Guards the recursive paths (ParseOr, ParseNot, ParseUnary) so that text like hundreds of
        // nested parentheses or minus signs is refused while the parser's stack is still shallow;
        // Make's tree-depth check would only run after that recursion returned.
        explicit Nesting(Parser& p) : p_(p)
        {
            if (++p_.depth_ > kMaxExprDepth)
                p_.Fail("nested too deeply");
        }
        ~Nesting() { --p_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& p_;
    };

    // Being noreturn lets Sum and ParsePrimary end in a Fail with no return value after it.
    [[noreturn]] void Fail(const QString& cause) const
    {
        throw TableError(TableError::Kind::Usage, QStringLiteral("Cannot evaluate index expression %1: %2")
                                                      .arg(QString::fromLatin1(text_), cause));
    }

    // ---- tokens

    char At(int i) const { return i < text_.size() ? text_[i] : '\0'; }

    // Length of a dotted word (.T. .F. .AND. ...) at pos, 0 when none; sets kind.
    int DottedWord(int pos, Tok& kind) const
    {
        static constexpr struct {
            const char* word;
            Tok kind;
        } kWords[] = {{".T.", Tok::True}, {".F.", Tok::False}, {".Y.", Tok::True},  {".N.", Tok::False},
                      {".AND.", Tok::And}, {".OR.", Tok::Or},   {".NOT.", Tok::Not}};
        // Each word is compared with an upper-cased slice of the text, so .and. and .t. are
        // accepted as well.
        for (const auto& w : kWords) {
            const QByteArray word(w.word);
            if (text_.mid(pos, word.size()).toUpper() == word) {
                kind = w.kind;
                return int(word.size());
            }
        }
        return 0;
    }

    // Upper-cases the name so function lookup and the M alias check need no case folding; field
    // lookup still compares case-insensitively.
    QByteArray ReadName()
    {
        const int start = pos_;
        while (NamePart(At(pos_)))
            ++pos_;
        return text_.mid(start, pos_ - start).toUpper();
    }

    void SkipBlanks()
    {
        while (At(pos_) == ' ' || At(pos_) == '\t')
            ++pos_;
    }

    // A name, with its alias (ALIAS.NAME, ALIAS->NAME) dropped.
    void LexName()
    {
        tok_.kind = Tok::Name;
        tok_.text = ReadName();
        Tok ignored;
        const bool arrow = At(pos_) == '-' && At(pos_ + 1) == '>';
        // A dot counts as an alias separator only when a name letter follows and no dotted word
        // starts there, so X.AND.Y stays three tokens while T.NAME drops the alias T.
        const bool dot = At(pos_) == '.' && NameStart(At(pos_ + 1)) && DottedWord(pos_, ignored) == 0;
        if (arrow || dot) {
            // The alias M names a memory variable, so M.NAME or M->NAME is refused rather than
            // read as field NAME.
            if (tok_.text == "M")
                Fail(QStringLiteral("memory variables are not fields"));
            pos_ += arrow ? 2 : 1;
            if (!NameStart(At(pos_)))
                Fail(QStringLiteral("a field name must follow alias %1").arg(QString::fromLatin1(tok_.text)));
            tok_.text = ReadName();
        }
        SkipBlanks();
        // Blanks are skipped first so a '(' after blanks still marks a call.
        tok_.call = At(pos_) == '(';
    }

    void LexString(char close)
    {
        // There is no escape: the text ends at the first closing delimiter, which therefore cannot
        // appear inside it. For '[' the closer is ']'.
        const int start = ++pos_;
        while (pos_ < text_.size() && text_[pos_] != close)
            ++pos_;
        if (pos_ >= text_.size())
            Fail(QStringLiteral("a text is not closed"));
        tok_.kind = Tok::String;
        tok_.text = text_.mid(start, pos_ - start);
        // Steps past the closing delimiter.
        ++pos_;
    }

    void LexNumber()
    {
        // Reads only unsigned decimals: a sign is a separate Plus or Minus token, and neither an
        // exponent nor a point with no digit after it is taken. FoxVal converts the scanned bytes,
        // so literals read the same way VAL() does.
        const int start = pos_;
        while (Digit(At(pos_)))
            ++pos_;
        if (At(pos_) == '.' && Digit(At(pos_ + 1))) {
            ++pos_;
            while (Digit(At(pos_)))
                ++pos_;
        }
        tok_.kind = Tok::Number;
        tok_.number = FoxVal(text_.constData() + start, pos_ - start);
    }

    void LexCompare()
    {
        static constexpr struct {
            const char* text;
            CompareOp op;
        } kOps[] = {{"==", CompareOp::Exact},        {"<>", CompareOp::NotEqual}, {"!=", CompareOp::NotEqual},
                    {"<=", CompareOp::LessEqual},    {">=", CompareOp::GreaterEqual}, {"#", CompareOp::NotEqual},
                    {"=", CompareOp::Equal},         {"<", CompareOp::Less},          {">", CompareOp::Greater}};
        // Two-character operators come before their one-character prefixes, so "<=" is not lexed
        // as '<' then '='. Anything not listed, such as '*' or '/', ends in Fail.
        for (const auto& o : kOps) {
            const QByteArray op(o.text);
            if (text_.mid(pos_, op.size()) == op) {
                tok_.kind = Tok::Compare;
                tok_.compare = o.op;
                tok_.text = op;
                pos_ += int(op.size());
                return;
            }
        }
        Fail(QStringLiteral("operator %1 is not supported").arg(QChar::fromLatin1(At(pos_))));
    }

    void Advance()
    {
        SkipBlanks();
        // Resetting tok_ keeps the previous token's text, number and call flag out of the next
        // one; at the end of the text tok_ stays End.
        tok_ = Token();
        if (pos_ >= text_.size())
            return;
        const char c = text_[pos_];
        Tok dotted;
        // Dotted words are tried before numbers, so .T. is a literal while .5 falls through to
        // LexNumber.
        if (const int n = c == '.' ? DottedWord(pos_, dotted) : 0) {
            tok_.kind = dotted;
            pos_ += n;
        } else if (NameStart(c)) {
            LexName();
        } else if (Digit(c) || (c == '.' && Digit(At(pos_ + 1)))) {
            LexNumber();
        } else if (c == '\'' || c == '"' || c == '[') {
            LexString(c == '[' ? ']' : c);
        } else if (c == '!' && At(pos_ + 1) != '=') {
            tok_.kind = Tok::Not;
            ++pos_;
        } else if (c == '(' || c == ')' || c == ',' || c == '+' || c == '-') {
            tok_.kind = c == '(' ? Tok::LParen : c == ')' ? Tok::RParen : c == ',' ? Tok::Comma
                      : c == '+' ? Tok::Plus : Tok::Minus;
            ++pos_;
        } else {
            LexCompare();
        }
    }

    QString Describe(const Token& t) const
    {
        switch (t.kind) {
        case Tok::End: return QStringLiteral("end of expression");
        case Tok::Name: return QString::fromLatin1(t.text);
        case Tok::String: return QStringLiteral("text '%1'").arg(QString::fromLatin1(t.text));
        case Tok::Number: return QStringLiteral("number %1").arg(t.number);
        case Tok::Compare: return QString::fromLatin1(t.text);
        case Tok::LParen: return QStringLiteral("(");
        case Tok::RParen: return QStringLiteral(")");
        case Tok::Comma: return QStringLiteral(",");
        case Tok::Plus: return QStringLiteral("+");
        case Tok::Minus: return QStringLiteral("-");
        case Tok::True: return QStringLiteral(".T.");
        case Tok::False: return QStringLiteral(".F.");
        case Tok::And: return QStringLiteral(".AND.");
        case Tok::Or: return QStringLiteral(".OR.");
        case Tok::Not: return QStringLiteral(".NOT.");
        }
        return {};
    }

    void Expect(Tok kind, const char* what)
    {
        // The token is consumed only when it matches, so callers never Advance after a required
        // ')' themselves.
        if (tok_.kind != kind)
            Fail(QStringLiteral("%1 expected, found %2").arg(QLatin1String(what), Describe(tok_)));
        Advance();
    }

    // ---- nodes

    NodePtr Make(ExprOp op, Type type, std::vector<NodePtr> args = {})
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->type = type;
        for (const NodePtr& a : args)
            n->depth = std::max(n->depth, a->depth + 1);
        if (n->depth > kMaxExprDepth)
            Fail("nested too deeply");
        n->args = std::move(args);
        return n;
    }

    NodePtr Literal(ExprValue v)
    {
        // The node takes the value's own type, so it always matches the literal it holds.
        NodePtr n = Make(ExprOp::Literal, v.type);
        n->literal = std::move(v);
        return n;
    }

    void Need(const NodePtr& n, Type type, const QString& where)
    {
        if (n->type != type)
            Fail(QStringLiteral("%1 needs a %2 value, not %3")
                     .arg(where, QLatin1String(TypeName(type)), QLatin1String(TypeName(n->type))));
    }

    NodePtr Binary(ExprOp op, Type type, NodePtr left, NodePtr right)
    {
        std::vector<NodePtr> args;
        args.push_back(std::move(left));
        args.push_back(std::move(right));
        return Make(op, type, std::move(args));
    }

    // ---- grammar, loosest first

    NodePtr ParseOr()
    {
        // Only ParseOr, ParseNot and ParseUnary hold a Nesting, since each parenthesis and each
        // function argument re-enters through ParseOr.
        Nesting nest(*this);
        NodePtr left = ParseAnd();
        // Chains are left-associative: A .OR. B .OR. C becomes (A .OR. B) .OR. C, one Binary per
        // loop.
        while (tok_.kind == Tok::Or) {
            Advance();
            NodePtr right = ParseAnd();
            Need(left, Type::Logical, ".OR.");
            Need(right, Type::Logical, ".OR.");
            left = Binary(ExprOp::Or, Type::Logical, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr ParseAnd()
    {
        NodePtr left = ParseNot();
        while (tok_.kind == Tok::And) {
            Advance();
            NodePtr right = ParseNot();
            Need(left, Type::Logical, ".AND.");
            Need(right, Type::Logical, ".AND.");
            left = Binary(ExprOp::And, Type::Logical, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr ParseNot()
    {
        // .NOT. binds looser than comparisons, so .NOT. A = B negates the whole comparison;
        // stacked negations recurse under Nesting.
        if (tok_.kind != Tok::Not)
            return ParseComparison();
        Nesting nest(*this);
        Advance();
        NodePtr operand = ParseNot();
        Need(operand, Type::Logical, ".NOT.");
        std::vector<NodePtr> args;
        args.push_back(std::move(operand));
        return Make(ExprOp::Not, Type::Logical, std::move(args));
    }

    NodePtr ParseComparison()
    {
        NodePtr left = ParseSum();
        // Comparisons chain: A = B = C compares the logical result of A = B with C, so C must then
        // be logical.
        while (tok_.kind == Tok::Compare) {
            const CompareOp op = tok_.compare;
            const QString opText = QString::fromLatin1(tok_.text);
            Advance();
            NodePtr right = ParseSum();
            // Both sides must share one type, because the evaluator's Compare reads both through
            // the left side's type.
            if (left->type != right->type)
                Fail(QStringLiteral("%1 compares a %2 value with a %3 one")
                         .arg(opText, QLatin1String(TypeName(left->type)), QLatin1String(TypeName(right->type))));
            const bool equality = op == CompareOp::Equal || op == CompareOp::Exact || op == CompareOp::NotEqual;
            // Logical values allow equality only; the evaluator gives them just "same" or
            // "different", with no order.
            if (left->type == Type::Logical && !equality)
                Fail(QStringLiteral("%1 does not order logical values").arg(opText));
            left = Binary(ExprOp::Compare, Type::Logical, std::move(left), std::move(right));
            // Set after Binary because Make takes no operator.
            left->compare = op;
        }
        return left;
    }

    NodePtr ParseSum()
    {
        NodePtr left = ParseUnary();
        while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
            const bool plus = tok_.kind == Tok::Plus;
            Advance();
            NodePtr right = ParseUnary();
            left = Sum(plus, std::move(left), std::move(right));
        }
        return left;
    }

    // Picks the operation from the operand types: C+C concatenates, C-C concatenates with the left
    // side's trailing blanks moved, N+N and N-N are arithmetic, D+N and D-N move a date, N+D is
    // swapped into D+N, and D-D gives a day count. N-D and any logical operand fail.
    NodePtr Sum(bool plus, NodePtr left, NodePtr right)
    {
        const Type l = left->type, r = right->type;
        if (l == Type::Character && r == Type::Character)
            return Binary(plus ? ExprOp::Concat : ExprOp::ConcatTrim, l, std::move(left), std::move(right));
        if (l == Type::Numeric && r == Type::Numeric)
            return Binary(plus ? ExprOp::Add : ExprOp::Subtract, l, std::move(left), std::move(right));
        if (l == Type::Date && r == Type::Numeric)
            return Binary(plus ? ExprOp::DatePlus : ExprOp::DateMinus, l, std::move(left), std::move(right));
        // Swapping the operands keeps the date in args[0], where the evaluator's DatePlus reads
        // it.
        if (plus && l == Type::Numeric && r == Type::Date)
            return Binary(ExprOp::DatePlus, r, std::move(right), std::move(left));
        if (!plus && l == Type::Date && r == Type::Date)
            return Binary(ExprOp::DateDiff, Type::Numeric, std::move(left), std::move(right));
        Fail(QStringLiteral("%1 of a %2 and a %3 value")
                 .arg(QLatin1String(plus ? "+" : "-"), QLatin1String(TypeName(l)), QLatin1String(TypeName(r))));
    }

    NodePtr ParseUnary()
    {
        if (tok_.kind != Tok::Minus && tok_.kind != Tok::Plus)
            return ParsePrimary();
        Nesting nest(*this);
        const bool minus = tok_.kind == Tok::Minus;
        Advance();
        NodePtr operand = ParseUnary();
        Need(operand, Type::Numeric, QLatin1String(minus ? "-" : "+"));
        // Unary + only checks the type and adds no node.
        if (!minus)
            return operand;
        std::vector<NodePtr> args;
        args.push_back(std::move(operand));
        return Make(ExprOp::Negate, Type::Numeric, std::move(args));
    }

    NodePtr ParsePrimary()
    {
        // Copied because Advance overwrites tok_ before the token's text or number is used.
        const Token t = tok_;
        switch (t.kind) {
        case Tok::Number: {
            Advance();
            ExprValue v;
            v.type = Type::Numeric;
            v.number = t.number;
            return Literal(v);
        }
        case Tok::String: {
            Advance();
            ExprValue v;
            v.text = t.text;
            return Literal(v);
        }
        case Tok::True:
        case Tok::False: {
            Advance();
            ExprValue v;
            v.type = Type::Logical;
            v.logical = t.kind == Tok::True;
            return Literal(v);
        }
        case Tok::LParen: {
            Advance();
            // Parentheses add no node of their own; their depth is counted only by the Nesting in
            // ParseOr.
            NodePtr inner = ParseOr();
            Expect(Tok::RParen, ")");
            return inner;
        }
        case Tok::Name:
            Advance();
            return t.call ? ParseCall(t.text) : FieldNode(t.text);
        default:
            Fail("unexpected " + Describe(t));
        }
    }

    NodePtr ParseCall(const QByteArray& name)
    {
        const FunctionSpec* f = FindFunction(name);
        if (!f)
            Fail(QStringLiteral("function %1 is not supported").arg(QString::fromLatin1(name)));
        const QString fname = QString::fromLatin1(f->name);
        Expect(Tok::LParen, "(");
        std::vector<NodePtr> args;
        // An empty list is accepted here and then counted against the spec, so DELETED() passes
        // while UPPER() fails the count.
        if (tok_.kind != Tok::RParen) {
            args.push_back(ParseOr());
            while (tok_.kind == Tok::Comma) {
                Advance();
                args.push_back(ParseOr());
            }
        }
        Expect(Tok::RParen, ")");
        const QByteArray spec(f->args);
        // Upper-case letters and '*' (which sorts below 'a') count as required, lower-case ones as
        // optional; for SUBSTR's "CNn" that is 2 required and 3 at most.
        const int required = int(std::count_if(spec.begin(), spec.end(), [](char c) { return c < 'a'; }));
        if (int(args.size()) < required || args.size() > size_t(spec.size()))
            Fail(QStringLiteral("%1 takes %2 argument(s), not %3")
                     .arg(fname, required == spec.size() ? QString::number(required)
                                                         : QStringLiteral("%1 to %2").arg(required).arg(spec.size()))
                     .arg(args.size()));
        // Optional arguments that are given are checked too, against their lower-case letter.
        for (size_t i = 0; i < args.size(); ++i)
            if (spec[int(i)] != '*')
                Need(args[i], TypeOfLetter(spec[int(i)]), fname);
        // Character fits every text function as well as STR, DTOS and DTOC.
        Type result = Type::Character;
        if (f->op == ExprOp::Val)
            result = Type::Numeric;
        else if (f->op == ExprOp::Deleted)
            result = Type::Logical;
        else if (f->op == ExprOp::Iif) {
            // IIF takes the first choice's type and demands it of the second, so both branches
            // yield one type.
            result = args[1]->type;
            Need(args[2], result, QStringLiteral("the second choice of IIF"));
        }
        NodePtr n = Make(f->op, result, std::move(args));
        // fname is the full name from the table, so an abbreviation such as UPPE still picks the
        // upper-case map. Each ChangeCase node gets its own copy of the cached table.
        if (f->op == ExprOp::ChangeCase)
            n->caseMap = CaseMapOf(fname == QLatin1String("UPPER"));
        return n;
    }

    const std::array<char, 256>& CaseMapOf(bool upper)
    {
        // Builds each direction's table once per parse, from the table's code page, however many
        // UPPER or LOWER calls the expression has.
        std::optional<std::array<char, 256>>& map = upper ? upperMap_ : lowerMap_;
        if (!map)
            map = CaseMap(shape_.codePage, upper);
        return *map;
    }

    NodePtr FieldNode(const QByteArray& name)
    {
        const QString qname = QString::fromLatin1(name);
        size_t i = 0;
        // Finds the first field whose name matches regardless of case; shape_.offsets is indexed
        // in step with shape_.fields.
        while (i < shape_.fields.size() && shape_.fields[i].name.compare(qname, Qt::CaseInsensitive) != 0)
            ++i;
        if (i == shape_.fields.size())
            Fail(QStringLiteral("no field %1 in the table").arg(qname));
        const FieldDef& f = shape_.fields[i];
        // Starts as Character and is retyped in the switch below.
        NodePtr n = Make(ExprOp::Field, Type::Character);
        n->offset = shape_.offsets[i];
        n->width = f.length;
        // The least width the coding reads: 8 bytes for dates, doubles and currency, 4 for
        // integers, 1 otherwise.
        int needed = 1;
        switch (f.type) {
        case 'C': n->coding = FieldCoding::Text; break;
        case 'N': case 'F': n->coding = FieldCoding::NumberText; n->type = Type::Numeric; break;
        case 'D': n->coding = FieldCoding::Date; n->type = Type::Date; needed = 8; break;
        case 'L': n->coding = FieldCoding::Logical; n->type = Type::Logical; break;
        case 'I': n->coding = FieldCoding::Int32; n->type = Type::Numeric; needed = 4; break;
        case 'Y': n->coding = FieldCoding::Currency; n->type = Type::Numeric; needed = 8; break;
        // A 'B' field is read as a binary double only when the shape is Vfp(); otherwise its bytes
        // are read as number text.
        case 'B':
            n->coding = shape_.Vfp() ? FieldCoding::Double : FieldCoding::NumberText;
            n->type = Type::Numeric;
            needed = shape_.Vfp() ? 8 : 1;
            break;
        case 'M': case 'G': case 'W':
            Fail(QStringLiteral("%1 is a memo field").arg(f.name));
        default:
            Fail(QStringLiteral("field %1 of type %2 is not supported")
                     .arg(f.name, QString(QChar::fromLatin1(f.type))));
        }
        // Refuses a field narrower than its coding reads, one running past recordLength (summed in
        // 64 bits so a large offset cannot wrap), and offset 0, the byte DELETED() reads.
        if (f.length < needed || uint64_t(n->offset) + uint64_t(f.length) > shape_.recordLength ||
            n->offset == 0)
            Fail(QStringLiteral("field %1 does not fit the record").arg(f.name));
        return n;
    }

    // Held by reference, so a Parser must not outlive the text and shape it was given.
    const QByteArray& text_;
    const TableShape& shape_;
    Token tok_;
    int pos_ = 0;
    // Raised and lowered by Nesting.
    int depth_ = 0;
    std::optional<std::array<char, 256>> upperMap_, lowerMap_;
};

} // namespace

std::unique_ptr<IndexExpression::Node> ParseExpression(const QByteArray& text, const TableShape& shape)
{
    // The Parser is a temporary, so its case-table cache lasts a single parse.
    return Parser(text, shape).ParseAll();
}

} // namespace tables
