#pragma once
// The .dbf layout: header, field descriptors, field encodings (internal to the engine).
#include "tables/Table.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace tables {

struct TableShape {
    QString path;
    unsigned char version = 0x03;
    unsigned char flags = 0;
    unsigned char codePageMark = 0;
    int codePage = 1252;
    uint32_t headerLength = 0;
    uint32_t recordLength = 0;
    std::vector<FieldDef> fields;
    std::vector<uint32_t> offsets; // of each field inside the record (the deleted flag is byte 0)
    bool hasMemo = false;

    bool Vfp() const { return version == 0x30 || version == 0x31 || version == 0x32; }
    bool DBaseMemo() const { return version == 0x83; } // .dbt memo file
    bool FoxYear() const { return version != 0x03 && version != 0x83 && version != 0x8B; }
};

inline constexpr int kHeadSize = 32;
inline constexpr int kBacklinkSize = 263;

// Parses the header bytes (all headerLength bytes of the file start). Throws Damaged naming the file.
// fileSize checks that the records the header counts are all there.
TableShape ParseHeader(const QString& path, const QByteArray& head, int64_t fileSize, uint32_t& count,
                       QDate& lastUpdate);
// Reads bytes 8-11 of the first 32: header and record length.
void HeaderLengths(const QByteArray& head32, uint32_t& headerLength, uint32_t& recordLength);
uint32_t HeaderCount(const char* head32);

QByteArray BuildHeader(const TableShape& shape, uint32_t count, const QDate& lastUpdate);
// Bytes 1-7: date and count, written together at offset 1.
QByteArray DateAndCount(const TableShape& shape, const QDate& date, uint32_t count);
QByteArray DateBytes(const TableShape& shape, const QDate& date);

TableShape MakeShape(const QString& path, const std::vector<FieldDef>& fields, Format format);

// What an append writes right after its row until it has raised the count: the end mark, "QVAP" and
// the row's number (LE). Readers stop at the end mark; a row followed by it is an append cut short,
// not a row the header fails to count.
inline constexpr int kPendingSize = 9;
QByteArray PendingTail(uint32_t recno);

// A blank record (deleted flag ' ', text blanks, binary fields zero).
QByteArray BlankRecord(const TableShape& shape);

// The byte of an L field read as true: T or Y in either case; anything else (F, N, blank, ?) is false.
inline bool LogicalTrue(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

using MemoReader = std::function<QString(uint32_t block)>;

QVariant DecodeField(const TableShape& shape, int index, const char* record, const MemoReader& memo);
// Memo block number held by an M field (0 = none).
uint32_t MemoBlock(const TableShape& shape, int index, const char* record);
void SetMemoBlock(const TableShape& shape, int index, char* record, uint32_t block);
// Encodes a non-memo value into the record; throws Usage on a number too wide.
void EncodeField(const TableShape& shape, int index, char* record, const QVariant& value);

} // namespace tables
