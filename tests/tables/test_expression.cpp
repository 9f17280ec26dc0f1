// Index key and FOR expressions: values over records, FoxPro's formatting rules, precedence,
// and the expressions Parse refuses.
#include "tables/Dbf.h"
#include "tables/IndexExpression.h"
#include "tables/TableError.h"
#include "tables/TextCodec.h"

#include <QDate>
#include <gtest/gtest.h>
#include <cstring>
#include <string>

using tables::ExprValue;
using tables::IndexExpression;
using tables::TableError;
using tables::TableShape;
using Type = ExprValue::Type;

namespace {

// A field value of a case: a QByteArray is written as raw bytes, anything else through the encoder.
struct Value {
    // Field name, or "*" to set the record's deleted mark instead of a field.
    const char* field;
    QVariant value;
};

struct EvalCase {
    const char* expression;
    std::vector<Value> values;
    Type type;
    const char* expected; // text bytes; number %.15g; date yyyyMMdd or "blank"; logical T or F
};

// The fields every test parses against; the VisualFoxPro shape adds four binary types. The table
// name gives the alias that ventas.NOMBRE and Ventas->Nombre accept, matched without regard to
// case.
TableShape SalesShape(tables::Format format = tables::Format::FoxPro2)
{
    std::vector<tables::FieldDef> fields{
        {"NOMBRE", 'C', 12, 0}, {"CIUDAD", 'C', 8, 0}, {"CANT", 'N', 10, 2}, {"CODIGO", 'N', 5, 0},
        {"FECHA", 'D', 8, 0},   {"ACTIVO", 'L', 1, 0}, {"NOTA", 'M', 10, 0},
    };
    if (format == tables::Format::VisualFoxPro) {
        fields.push_back({"ENTERO", 'I', 4, 0});
        fields.push_back({"DOBLE", 'B', 8, 0});
        fields.push_back({"PRECIO", 'Y', 8, 4});
        fields.push_back({"MOMENTO", 'T', 8, 0});
    }
    return tables::MakeShape("ventas.dbf", fields, format);
}

// Linear search by exact name. A missing name records a failure and returns 0, so the case goes on
// against the first field instead of reading out of range.
int FieldIndex(const TableShape& shape, const char* name)
{
    for (size_t i = 0; i < shape.fields.size(); ++i)
        if (shape.fields[i].name == QLatin1String(name))
            return int(i);
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// Starts from a blank record, so fields a case leaves out stay blank. Raw bytes are copied at the
// field's offset and cut to its length, so a longer value never reaches the next field and a
// shorter one keeps blanks after it.
QByteArray Record(const TableShape& shape, const std::vector<Value>& values)
{
    QByteArray record = tables::BlankRecord(shape);
    for (const Value& v : values) {
        if (std::strcmp(v.field, "*") == 0) {
            record[0] = '*';
            continue;
        }
        const int i = FieldIndex(shape, v.field);
        if (v.value.typeId() == QMetaType::QByteArray) {
            const QByteArray raw = v.value.toByteArray();
            std::memcpy(record.data() + shape.offsets[size_t(i)], raw.constData(),
                        size_t(std::min<qsizetype>(raw.size(), shape.fields[size_t(i)].length)));
        } else {
            tables::EncodeField(shape, i, record.data(), v.value);
        }
    }
    return record;
}

// Turns a result into the expected text: 12.25 shows as 12.25 under %.15g, an infinite number as
// inf, and a julian day of 0 as blank.
std::string Show(const ExprValue& v)
{
    switch (v.type) {
    case Type::Character: return v.text.toStdString();
    case Type::Numeric: return QByteArray::number(v.number, 'g', 15).toStdString();
    case Type::Date:
        return v.julian == 0 ? "blank" : QDate::fromJulianDay(v.julian).toString("yyyyMMdd").toStdString();
    case Type::Logical: return v.logical ? "T" : "F";
    }
    return "?";
}

// ResultType is checked from the parse alone, before any record exists. A TableError is caught per
// case, so the remaining cases still run.
void Check(const TableShape& shape, const std::vector<EvalCase>& cases)
{
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            const IndexExpression e = IndexExpression::Parse(c.expression, shape);
            EXPECT_EQ(e.ResultType(), c.type);
            const QByteArray record = Record(shape, c.values);
            const ExprValue v = e.Evaluate(record.constData());
            EXPECT_EQ(v.type, c.type);
            EXPECT_EQ(Show(v), std::string(c.expected));
        } catch (const TableError& err) {
            ADD_FAILURE() << err.what();
        }
    }
}

// A leap day puts day arithmetic across a month end: +1 gives 20240301 and -366 gives 20230228.
const QDate kLeapDay(2024, 2, 29);

// Character results keep the field's padding: NOMBRE is 12 wide, so Ana comes back with nine
// trailing blanks. Function names may be cut to four letters, as UPPE, SUBS, RIGH and ALLT show.
TEST(IndexExpression, FieldsAndTextFunctions)
{
    // Minus on text moves the left side's trailing blanks to the end: Ana with 9 blanks and Roma
    // with 4 give AnaRoma then 13 blanks, and a further -'|' puts the | before those 13. SUBSTR
    // past the end or from 0 gives empty text, and from 3 of abc keeps the 9 blanks after c. PADL
    // cuts a longer text from the left, an empty pad text pads with blanks, and a negative width
    // gives nothing. A blank ACTIVO counts as false in IIF.
    Check(SalesShape(), {
        {"NOMBRE", {{"NOMBRE", "Ana"}}, Type::Character, "Ana         "},
        {"nombre", {{"NOMBRE", "Ana"}}, Type::Character, "Ana         "},
        {"ventas.NOMBRE", {{"NOMBRE", "Ana"}}, Type::Character, "Ana         "},
        {"Ventas->Nombre", {{"NOMBRE", "Ana"}}, Type::Character, "Ana         "},
        {"UPPER(NOMBRE)", {{"NOMBRE", "josé ñandú ÿ"}}, Type::Character, "JOS\xC9 \xD1" "AND\xDA \x9F"},
        {"LOWER(NOMBRE)", {{"NOMBRE", "ÁÉÍ ÑÜ Œ"}}, Type::Character, "\xE1\xE9\xED \xF1\xFC \x9C    "},
        {"UPPE(NOMBRE)", {{"NOMBRE", "abc"}}, Type::Character, "ABC         "},
        {"upper(ciudad)+lower(NOMBRE)", {{"NOMBRE", "Ana"}, {"CIUDAD", "roma"}}, Type::Character, "ROMA    ana         "},
        {"SUBSTR(NOMBRE,2,3)", {{"NOMBRE", "Ana"}}, Type::Character, "na "},
        {"SUBS(NOMBRE, 11, 5)", {{"NOMBRE", "abcdefghijkl"}}, Type::Character, "kl"},
        {"SUBSTR(NOMBRE,13)", {{"NOMBRE", "abcdefghijkl"}}, Type::Character, ""},
        {"SUBSTR(NOMBRE,0,2)", {{"NOMBRE", "abc"}}, Type::Character, ""},
        {"SUBSTR(NOMBRE,3)", {{"NOMBRE", "abc"}}, Type::Character, "c         "},
        {"LEFT(NOMBRE,3)", {{"NOMBRE", "abcdef"}}, Type::Character, "abc"},
        {"LEFT(NOMBRE,-1)+'|'", {{"NOMBRE", "abcdef"}}, Type::Character, "|"},
        {"RIGHT(ALLTRIM(NOMBRE),2)", {{"NOMBRE", "  abc"}}, Type::Character, "bc"},
        {"RIGH(NOMBRE,40)", {{"NOMBRE", "abc"}}, Type::Character, "abc         "},
        {"ALLT(NOMBRE)+'|'", {{"NOMBRE", "  a b  "}}, Type::Character, "a b|"},
        {"ALLTRIM(NOMBRE)+'|'", {}, Type::Character, "|"},
        {"LTRIM(NOMBRE)+'|'", {{"NOMBRE", "  a b"}}, Type::Character, "a b       |"},
        {"TRIM(NOMBRE)+'|'", {{"NOMBRE", "  a b"}}, Type::Character, "  a b|"},
        {"RTRIM(NOMBRE)+[|]", {{"NOMBRE", "  a b"}}, Type::Character, "  a b|"},
        {"PADL(ALLTRIM(NOMBRE),6,'0')", {{"NOMBRE", "42"}}, Type::Character, "000042"},
        {"PADR(ALLTRIM(NOMBRE),6)+'|'", {{"NOMBRE", "42"}}, Type::Character, "42    |"},
        {"PADL('abcdef',3)", {}, Type::Character, "abc"},
        {"PADR('ab',4,'')", {}, Type::Character, "ab  "},
        {"PADL('ab',-2)+'|'", {}, Type::Character, "|"},
        {"NOMBRE+CIUDAD", {{"NOMBRE", "Ana"}, {"CIUDAD", "Roma"}}, Type::Character, "Ana         Roma    "},
        {"NOMBRE-CIUDAD", {{"NOMBRE", "Ana"}, {"CIUDAD", "Roma"}}, Type::Character, "AnaRoma             "},
        {"NOMBRE-CIUDAD-'|'", {{"NOMBRE", "Ana"}, {"CIUDAD", "Roma"}}, Type::Character, "AnaRoma|             "},
        {"'a'+\"b\"+[c]", {}, Type::Character, "abc"},
        {"IIF(ACTIVO, NOMBRE, CIUDAD)", {{"NOMBRE", "Ana"}, {"CIUDAD", "Roma"}, {"ACTIVO", true}}, Type::Character, "Ana         "},
        {"IIF(ACTIVO, NOMBRE, CIUDAD)", {{"NOMBRE", "Ana"}, {"CIUDAD", "Roma"}}, Type::Character, "Roma    "},
        {"IIF(DELETED(), 'B', 'A')", {{"*", {}}}, Type::Character, "B"},
    });
}

TEST(IndexExpression, StrFormatsAsFoxPro)
{
    // When the decimals do not fit, they are dropped first: 123.456 in width 5 gives 123.5, and in
    // width 4 gives 123 after a blank. When the whole part does not fit, the result is all
    // asterisks: 999.5 rounds to 1000, too wide for 3. Width 0 gives empty text, and an infinite
    // VAL fills the width with asterisks, even all 255.
    Check(SalesShape(), {
        {"STR(CANT)", {{"CANT", 1234.5}}, Type::Character, "      1235"},
        {"STR(CANT)", {{"CANT", -2.5}}, Type::Character, "        -3"},
        {"STR(CANT)", {{"CANT", 0.49}}, Type::Character, "         0"},
        {"STR(CANT)", {{"CANT", -0.4}}, Type::Character, "         0"},
        {"STR(CANT)", {}, Type::Character, "         0"},
        {"STR(CANT,8,2)", {{"CANT", 12.5}}, Type::Character, "   12.50"},
        {"STR(2.675,5,2)", {}, Type::Character, " 2.68"},
        {"STR(1.005,4,2)", {}, Type::Character, "1.01"},
        {"STR(-1.005,5,2)", {}, Type::Character, "-1.01"},
        {"STR(0.125,6,2)", {}, Type::Character, "  0.13"},
        {"STR(99.995,6,2)", {}, Type::Character, "100.00"},
        {"STR(123.456,5,2)", {}, Type::Character, "123.5"},
        {"STR(123.456,4,2)", {}, Type::Character, " 123"},
        {"STR(CANT,3)", {{"CANT", 1234}}, Type::Character, "***"},
        {"STR(CANT,3)", {{"CANT", 999.5}}, Type::Character, "***"},
        {"STR(-50,2)", {}, Type::Character, "**"},
        {"STR(-5,2)", {}, Type::Character, "-5"},
        {"STR(12345678901)", {}, Type::Character, "**********"},
        {"STR(1000000000000000,16)", {}, Type::Character, "1000000000000000"},
        {"STR(0.001,10,2)", {}, Type::Character, "      0.00"},
        {"STR(CODIGO,5)+STR(CANT,10,2)", {{"CODIGO", 42}, {"CANT", 3.5}}, Type::Character, "   42      3.50"},
        {"STR(5,0)+'|'", {}, Type::Character, "|"},
        {"STR(VAL('1e400'),5)", {}, Type::Character, "*****"},
        {"STR(-VAL('1e400'),5)", {}, Type::Character, "*****"},
        {"STR(VAL('1e300'),255)", {}, Type::Character, std::string(255, '*').c_str()},
    });
}

// A numeric field is read from its leading number: 12x45.0 stops at x, giving 12. A comma counts
// as the decimal point, so -3,50 gives -3.5. Unreadable bytes give 0, and 1e999 gives inf, while
// VAL gives 0 for nan and inf text.
TEST(IndexExpression, NumbersDatesAndGarbage)
{
    // Dates that are not digits, do not exist (such as 20230230) or have year 0 read as blank. A
    // blank date plus a number stays blank, as does a sum past the date range. A date minus a date
    // is a count of days, 10 here. DTOS of a blank date is eight blanks, and DTOC keeps its
    // slashes when blank. A logical field reads y as true and ? as false.
    Check(SalesShape(), {
        {"CANT", {{"CANT", 12.25}}, Type::Numeric, "12.25"},
        {"CANT", {}, Type::Numeric, "0"},
        {"CANT", {{"CANT", QByteArray("  12x45.0 ")}}, Type::Numeric, "12"},
        {"CANT", {{"CANT", QByteArray("\xff\x00garbage\x01")}}, Type::Numeric, "0"},
        {"CANT", {{"CANT", QByteArray("     -3,50")}}, Type::Numeric, "-3.5"},
        {"CANT", {{"CANT", QByteArray("     1e999")}}, Type::Numeric, "inf"},
        {"CANT+1-0.5", {{"CANT", 2}}, Type::Numeric, "2.5"},
        {"CANT-2-3", {{"CANT", 10}}, Type::Numeric, "5"},
        {"-CANT+-(-1)", {{"CANT", 10}}, Type::Numeric, "-9"},
        {"VAL(NOMBRE)", {{"NOMBRE", " -12.5abc"}}, Type::Numeric, "-12.5"},
        {"VAL('3e2')+VAL('.5')", {}, Type::Numeric, "300.5"},
        {"VAL('abc')+VAL('')+VAL('-')+VAL('nan')+VAL('inf')", {}, Type::Numeric, "0"},
        {"FECHA", {{"FECHA", kLeapDay}}, Type::Date, "20240229"},
        {"FECHA", {{"FECHA", QByteArray("2024AB01")}}, Type::Date, "blank"},
        {"FECHA", {{"FECHA", QByteArray("20230230")}}, Type::Date, "blank"},
        {"FECHA", {{"FECHA", QByteArray("00000101")}}, Type::Date, "blank"},
        {"FECHA+1", {{"FECHA", kLeapDay}}, Type::Date, "20240301"},
        {"1+FECHA", {{"FECHA", kLeapDay}}, Type::Date, "20240301"},
        {"FECHA-366", {{"FECHA", kLeapDay}}, Type::Date, "20230228"},
        {"FECHA+1", {}, Type::Date, "blank"},
        {"FECHA+VAL('1e300')", {{"FECHA", kLeapDay}}, Type::Date, "blank"},
        {"FECHA-(FECHA-10)", {{"FECHA", kLeapDay}}, Type::Numeric, "10"},
        {"DTOS(FECHA)", {{"FECHA", kLeapDay}}, Type::Character, "20240229"},
        {"DTOS(FECHA)+'|'", {}, Type::Character, "        |"},
        {"DTOS(FECHA)+'|'", {{"FECHA", QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08")}}, Type::Character, "        |"},
        {"DTOC(FECHA)", {{"FECHA", QDate(1999, 12, 31)}}, Type::Character, "12/31/99"},
        {"DTOC(FECHA)", {}, Type::Character, "  /  /  "},
        {"DTOS(FECHA)+STR(CODIGO,5)+UPPER(NOMBRE)", {{"FECHA", kLeapDay}, {"CODIGO", 7}, {"NOMBRE", "x"}},
         Type::Character, "20240229    7X           "},
        {"ACTIVO", {{"ACTIVO", true}}, Type::Logical, "T"},
        {"ACTIVO", {{"ACTIVO", QByteArray("y")}}, Type::Logical, "T"},
        {"ACTIVO", {{"ACTIVO", QByteArray("?")}}, Type::Logical, "F"},
    });
}

// I, B and Y fields read as numbers, with Y keeping four decimals. STR rounds a Y of 1.005 to
// 1.01, and a DOBLE written from raw bytes gives all asterisks under STR.
TEST(IndexExpression, BinaryFieldsOfVisualFoxPro)
{
    Check(SalesShape(tables::Format::VisualFoxPro), {
        {"ENTERO", {{"ENTERO", -42}}, Type::Numeric, "-42"},
        {"DOBLE", {{"DOBLE", 2.5}}, Type::Numeric, "2.5"},
        {"PRECIO", {{"PRECIO", 12.3456}}, Type::Numeric, "12.3456"},
        {"STR(ENTERO,6)+STR(PRECIO,8,2)", {{"ENTERO", 42}, {"PRECIO", 1.005}}, Type::Character, "    42    1.01"},
        {"STR(DOBLE)", {{"DOBLE", QByteArray("\x00\x00\x00\x00\x00\x00\xf8\x7f", 8)}}, Type::Character, "**********"},
    });
}

// = on text compares only as far as the right side, so NOMBRE = 'An' and NOMBRE = '' are true. A
// right side longer than the left is false, so 'Ana' = 'Ana ' and 'An' = ALLTRIM(NOMBRE) both
// fail. == needs the whole text, padding included, and ábaco sorts after Z.
TEST(IndexExpression, ComparisonsAndPrecedence)
{
    // Binding, loosest first: .OR., .AND., then .NOT. or !, then comparisons, then + and -. So .T.
    // .OR. .F. .AND. .F. is true, and .NOT. CANT = 5 negates the comparison. FECHA < FECHA + 1 is
    // false on an empty record because blank plus 1 stays blank. Dotted operators need no blanks
    // around them, and .y. and .n. are logical literals.
    Check(SalesShape(), {
        {"NOMBRE = 'An'", {{"NOMBRE", "Ana"}}, Type::Logical, "T"},
        {"NOMBRE = ''", {{"NOMBRE", "Ana"}}, Type::Logical, "T"},
        {"'Ana' = 'Ana '", {}, Type::Logical, "F"},
        {"'An' = ALLTRIM(NOMBRE)", {{"NOMBRE", "Ana"}}, Type::Logical, "F"},
        {"NOMBRE == 'Ana'", {{"NOMBRE", "Ana"}}, Type::Logical, "F"},
        {"ALLTRIM(NOMBRE) == 'Ana'", {{"NOMBRE", "Ana"}}, Type::Logical, "T"},
        {"NOMBRE <> 'Bo'", {{"NOMBRE", "Ana"}}, Type::Logical, "T"},
        {"NOMBRE # 'An'", {{"NOMBRE", "Ana"}}, Type::Logical, "F"},
        {"NOMBRE != 'Ana'", {{"NOMBRE", "Ana"}}, Type::Logical, "F"},
        {"NOMBRE < 'B'", {{"NOMBRE", "Ana"}}, Type::Logical, "T"},
        {"NOMBRE > 'Ana'", {{"NOMBRE", "Ana"}}, Type::Logical, "F"},
        {"'An' < 'Ana'", {}, Type::Logical, "T"},
        {"UPPER(NOMBRE) >= '\xc1'", {{"NOMBRE", "ábaco"}}, Type::Logical, "T"},
        {"NOMBRE > 'Z'", {{"NOMBRE", "ábaco"}}, Type::Logical, "T"},
        {"CANT >= 5 .AND. CANT <= 5", {{"CANT", 5}}, Type::Logical, "T"},
        {"CANT > 1 + 2", {{"CANT", 3.5}}, Type::Logical, "T"},
        {"FECHA > FECHA - 1 .AND. FECHA = FECHA", {{"FECHA", kLeapDay}}, Type::Logical, "T"},
        {"FECHA < FECHA + 1", {}, Type::Logical, "F"},
        {"ACTIVO = .T.", {{"ACTIVO", true}}, Type::Logical, "T"},
        {".T. .OR. .F. .AND. .F.", {}, Type::Logical, "T"},
        {"(.T. .OR. .F.) .AND. .F.", {}, Type::Logical, "F"},
        {"!.F. .AND. .F.", {}, Type::Logical, "F"},
        {".NOT. CANT = 5", {{"CANT", 5}}, Type::Logical, "F"},
        {"!!ACTIVO", {{"ACTIVO", true}}, Type::Logical, "T"},
        {".not.activo.and.cant>1", {{"CANT", 2}}, Type::Logical, "T"},
        {"ventas.ACTIVO.OR.ventas.CANT=0", {{"CANT", 2}}, Type::Logical, "F"},
        {"DELETED()", {{"*", {}}}, Type::Logical, "T"},
        {"!DELE()", {}, Type::Logical, "T"},
        {".y. .and. !.n.", {}, Type::Logical, "T"},
    });
}

TEST(IndexExpression, CaseFollowsTheCodePage)
{
    TableShape shape = SalesShape();
    // Under code page 850, UPPER and LOWER follow that page's mapping, and the expected results
    // are raw bytes of that page.
    shape.codePage = 850;
    Check(shape, {{"UPPER(NOMBRE)", {{"NOMBRE", "ñandú"}}, Type::Character, "\xA5" "AND\xE9       "},
                  {"LOWER(NOMBRE)", {{"NOMBRE", "ÑANDÚ"}}, Type::Character, "\xA4" "and\xA3       "}});
    // Two-byte code pages, and those with no converter, change a-z only.
    for (int codePage : {932, 895}) {
        SCOPED_TRACE(codePage);
        shape.codePage = codePage;
        Check(shape, {{"UPPER(NOMBRE)", {{"NOMBRE", QByteArray("a\xe1\x82\xa0z")}}, Type::Character,
                       "A\xe1\x82\xa0Z       "}});
    }
    // 895 must lack a converter, or its pass of the loop above would not take the no-converter
    // path.
    EXPECT_FALSE(tables::CodePageAvailable(895));
}

// Each refusal is a Usage error whose message quotes the expression after index expression and
// states the cause. 200 parentheses, minus signs or ! marks are refused, and so is a sum of 101
// terms, so a chain of binary operators counts toward the depth as well.
TEST(IndexExpression, RefusesWhatItCannotEvaluate)
{
    const struct {
        std::string expression;
        const char* cause;
    } cases[] = {
        {"NOTA", "NOTA is a memo field"},
        {"UPPER(NOTA)", "memo field"},
        {"NOPE", "no field NOPE"},
        {"UPPER(CANT)", "UPPER needs a character value, not numeric"},
        {"NOMBRE + CANT", "+ of a character and a numeric value"},
        {"CANT - FECHA", "- of a numeric and a date value"},
        {"FECHA + FECHA", "+ of a date and a date value"},
        {"NOMBRE = CANT", "= compares a character value with a numeric one"},
        {"ACTIVO < .T.", "< does not order logical values"},
        {"ACTIVO .AND. CANT", ".AND. needs a logical value"},
        {"!NOMBRE", ".NOT. needs a logical value"},
        {"-NOMBRE", "- needs a numeric value"},
        {"IIF(ACTIVO, NOMBRE, CANT)", "second choice of IIF"},
        {"IIF(CANT, 1, 2)", "IIF needs a logical value"},
        {"PADC(NOMBRE, 5)", "function PADC is not supported"},
        {"SUBSTRING(NOMBRE, 1)", "function SUBSTRING is not supported"},
        {"STRT(NOMBRE, 'a', 'b')", "function STRT is not supported"},
        {"SUBSTR(NOMBRE)", "SUBSTR takes 2 to 3 argument(s), not 1"},
        {"DELETED(1)", "DELETED takes 0 argument(s), not 1"},
        {"UPPER(NOMBRE", ") expected"},
        {"UPPER(NOMBRE))", "unexpected )"},
        {"STR(CANT) NOMBRE", "unexpected NOMBRE"},
        {"'abc", "not closed"},
        {"[abc", "not closed"},
        {"CANT * 2", "operator * is not supported"},
        {"NOMBRE $ 'x'", "operator $ is not supported"},
        {"", "unexpected end of expression"},
        {"CANT +", "unexpected end of expression"},
        {"M.NOMBRE", "memory variables"},
        {"m->NOMBRE", "memory variables"},
        {"ventas.", "operator . is not supported"},
        {"ventas->5", "a field name must follow alias VENTAS"},
        {std::string(200, '(') + "CANT" + std::string(200, ')'), "nested too deeply"},
        {std::string(200, '-') + "CANT", "nested too deeply"},
        {std::string(200, '!') + "ACTIVO", "nested too deeply"},
        {"CANT" + [] { std::string s; for (int i = 0; i < 100; ++i) s += "+CANT"; return s; }(), "nested too deeply"},
    };
    const TableShape shape = SalesShape();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            IndexExpression::Parse(QByteArray::fromStdString(c.expression), shape);
            ADD_FAILURE() << "parsed";
        } catch (const TableError& e) {
            EXPECT_EQ(e.kind(), TableError::Kind::Usage);
            EXPECT_TRUE(e.message().contains(QString::fromStdString("index expression " + c.expression)))
                << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.cause))) << e.what();
        }
    }
}

// A T field is refused wherever it appears, even inside DTOS, and the message names the field and
// its type.
TEST(IndexExpression, RefusesDatetimeFields)
{
    try {
        IndexExpression::Parse("DTOS(MOMENTO)", SalesShape(tables::Format::VisualFoxPro));
        ADD_FAILURE() << "parsed";
    } catch (const TableError& e) {
        EXPECT_TRUE(e.message().contains("field MOMENTO of type T is not supported")) << e.what();
    }
}

// Thirty parentheses around UPPER still parse and evaluate, against the 200 refused above.
TEST(IndexExpression, NestingUpToTheLimitEvaluates)
{
    const std::string depth30 = std::string(30, '(') + "UPPER(NOMBRE)" + std::string(30, ')');
    Check(SalesShape(), {{depth30.c_str(), {{"NOMBRE", "a"}}, Type::Character, "A           "}});
}

} // namespace
