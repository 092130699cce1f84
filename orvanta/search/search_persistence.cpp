/*
 * Converts a search state and a list of tag ids into one binary registry value, and back again.
 * SaveSearchCriteria writes an 8-byte header (tag count, then version), the raw state record and
 * the tag ids, and passes the bytes to WriteCriteriaBlob. LoadSearchCriteria reads the bytes
 * through ReadCriteriaBlob and checks the size, version, count and every field it can before it
 * copies anything out. PutFieldText and GetFieldText move text between QString and the fixed
 * NUL-terminated fields, and the loader also uses GetFieldText to prove that each field is
 * terminated.
 */
#include "orvanta/search/search_persistence.h"

#include "platform/registry/winreg.h"

#include <QDateTime>
#include <QtEndian>

#include <cmath>
#include <cstring>

#include "platform/com/variant.h"

namespace kv::orvanta {

const QString kSearcherKey = QStringLiteral("\\Software\\Kestrova\\Searcher\\");
const QString kSearchCriteriaValue = QStringLiteral("SearchCriteria");

namespace {

// Load rejects any other value at offset 4, so a change to the layout needs a new number.
constexpr int32_t kVersion = 1;

void AppendInt(QByteArray& bytes, int32_t value) {
    char little[4];
    qToLittleEndian(value, little);
    bytes.append(little, 4);
}

// The caller must keep offset + 4 within bytes; LoadSearchCriteria checks the total size before
// any read.
int32_t IntAt(const QByteArray& bytes, int offset) { return qFromLittleEndian<int32_t>(bytes.constData() + offset); }

// The state record is copied as it lies in memory, which is the stored little-endian layout.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

bool IsFlag(uint8_t value) { return value <= 1; }
bool IsCondition(int8_t value) { return value >= -1 && value <= 3; }

// A stored date that is not a number, or lies outside the years 100 to 9999, is taken as now.
double SaneDate(double date) {
    constexpr double kFirst = -657434.0;  // 0100-01-01
    constexpr double kLast = 2958465.0;   // 9999-12-31
    // The + 1 keeps any time of day on the last date: 2958465.5 stays as it is, while 2958466.5
    // becomes now.
    if (!std::isfinite(date) || date < kFirst || date > kLast + 1)
        return kv::DateFromDateTime(QDateTime::currentDateTime());
    return date;
}

bool TextsAreTerminated(const TSearcherState& state) {
    // GetFieldText is called here only for its answer; a field with no NUL among its bytes fails
    // the load before anything reads its text.
    QString unused;
    return GetFieldText(state.simpleText, sizeof state.simpleText, unused) &&
           GetFieldText(state.memo, sizeof state.memo, unused) &&
           GetFieldText(state.owner, sizeof state.owner, unused) &&
           GetFieldText(state.artist, sizeof state.artist, unused) &&
           GetFieldText(state.label, sizeof state.label, unused) &&
           GetFieldText(state.fileName, sizeof state.fileName, unused) &&
           GetFieldText(state.location, sizeof state.location, unused) &&
           GetFieldText(state.name, sizeof state.name, unused);
}

}  // namespace

void PutFieldText(char* field, int fieldSize, const QString& text) {
    // Zeroing first supplies the terminating NUL and leaves every byte after the text zero, as the
    // stored layout requires.
    std::memset(field, 0, size_t(fieldSize));
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > fieldSize - 1) {
        qsizetype end = fieldSize - 1;
        // Example: "abcé" in 5 bytes is 61 62 63 C3 A9. end starts at 4; A9 is a continuation
        // byte, so end drops to 3; C3 is a lead byte, so the field keeps "abc".
        while (end > 0 && (uint8_t(bytes[end]) & 0xC0) == 0x80)  // never cut inside a character
            --end;
        bytes.truncate(end);
    }
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

bool GetFieldText(const char* field, int fieldSize, QString& text) {
    const void* end = std::memchr(field, 0, size_t(fieldSize));
    if (!end)
        return false;
    text = QString::fromUtf8(field, static_cast<const char*>(end) - field);
    return true;
}

bool WriteCriteriaBlob(const QByteArray& bytes) {
    // The size is checked before the key is opened, so an oversized blob leaves the stored value
    // untouched.
    if (bytes.size() > kCriteriaBufferSize)
        return false;
    HKEY key = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kSearcherKey, KEY_WRITE, &key) != ERROR_SUCCESS)
        return false;
    const bool written = RegSetValueEx(key, kSearchCriteriaValue, REG_BINARY, bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

bool ReadCriteriaBlob(QByteArray& bytes) {
    bytes.clear();
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kSearcherKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    QByteArray data;
    const LONG status = RegQueryValueEx(key, kSearchCriteriaValue, &type, &data);
    RegCloseKey(key);
    // A missing value counts as success here, but LoadSearchCriteria still answers false because
    // an empty read is shorter than the header.
    if (status == ERROR_FILE_NOT_FOUND)
        return true;  // no value: an empty read
    if (status != ERROR_SUCCESS || type != REG_BINARY || data.size() > kCriteriaBufferSize)
        return false;
    bytes = data;
    return true;
}

bool SaveSearchCriteria(const TSearcherState& state, IIntList* tagIds) {
    // A null list saves no tags. More than 272 tags keeps only the first 272, so the blob is at
    // most 960 + 4 × 272 = 2048 bytes; two tags give 968 bytes.
    const int32_t count = std::min(tagIds ? tagIds->Count() : 0, int32_t(kMaxSavedTags));
    QByteArray bytes;
    bytes.reserve(kCriteriaBufferSize);
    AppendInt(bytes, count);
    AppendInt(bytes, kVersion);
    bytes.append(reinterpret_cast<const char*>(&state), sizeof state);
    for (int32_t i = 0; i < count; ++i)
        AppendInt(bytes, tagIds->Get(i));
    return WriteCriteriaBlob(bytes);
}

bool LoadSearchCriteria(TSearcherState& state, IIntList* tagIds) {
    // Clearing both outputs first means every false return below leaves state zeroed and tagIds
    // empty. tagIds must not be null here.
    std::memset(&state, 0, sizeof state);
    tagIds->ResetCount();
    QByteArray bytes;
    if (!ReadCriteriaBlob(bytes) || bytes.size() < kCriteriaHeaderSize)
        return false;
    const int64_t count = IntAt(bytes, 0);
    // The stored count must match the byte length exactly, so a missing or extra tag word fails
    // the load. The sum is done in 64 bits so it cannot wrap.
    if (IntAt(bytes, 4) != kVersion || count < 0 || count > kMaxSavedTags ||
        int64_t(kCriteriaHeaderSize) + 4 * count != int64_t(bytes.size()))
        return false;
    // Decoding into a copy means a record that fails a check never reaches state.
    TSearcherState loaded;
    std::memcpy(&loaded, bytes.constData() + 8, sizeof loaded);
    if (!TextsAreTerminated(loaded) || !IsFlag(loaded.includeSubAlbums) || !IsFlag(loaded.sizeOn) ||
        !IsFlag(loaded.dateOn) || !IsFlag(loaded.advancedPage) || !IsCondition(loaded.sizeCondition) ||
        !IsCondition(loaded.dateCondition))
        return false;
    // Bad dates are replaced rather than rejected, so the rest of the search survives.
    loaded.dateFrom = SaneDate(loaded.dateFrom);
    loaded.dateTo = SaneDate(loaded.dateTo);
    state = loaded;
    tagIds->SetCapacity(int32_t(count));
    for (int64_t i = 0; i < count; ++i)
        tagIds->Add(IntAt(bytes, kCriteriaHeaderSize + 4 * int(i)));
    return true;
}

}  // namespace kv::orvanta
