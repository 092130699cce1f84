#pragma once
// The last search of the page search dialog, kept as the REG_BINARY value TSearchCriteria under
// HKEY_CURRENT_USER\Software\Kestrova\Searcher: tag count, version 1, the 952-byte state, then
// the tag ids. The value never exceeds 2048 bytes, so at most 272 tag ids are kept.
#include "orvanta/search/int_list.h"
#include "orvanta/search/searcher_state.h"

#include <QByteArray>
#include <QString>

namespace kv::orvanta {

constexpr int kCriteriaBufferSize = 2048;
constexpr int kCriteriaHeaderSize = 8 + int(sizeof(TSearcherState));  // 960
constexpr int kMaxSavedTags = (kCriteriaBufferSize - kCriteriaHeaderSize) / 4;  // 272
extern const QString kSearcherKey;
extern const QString kSearchCriteriaValue;

// Writes the state and the tags (the first 272 when there are more). True when stored.
bool SaveSearchCriteria(const TSearcherState& state, IIntList* tagIds);
// Fills state and tagIds from a valid stored value; anything else answers false and leaves
// state zeroed and tagIds empty.
bool LoadSearchCriteria(TSearcherState& state, IIntList* tagIds);

// The value's bytes to and from the registry.
bool WriteCriteriaBlob(const QByteArray& bytes);
bool ReadCriteriaBlob(QByteArray& bytes);

// A text into a fixed field: UTF-8, cut at a character boundary so the NUL still fits.
void PutFieldText(char* field, int fieldSize, const QString& text);
// The text of a field, up to its NUL; false when the field holds no NUL.
bool GetFieldText(const char* field, int fieldSize, QString& text);

}  // namespace kv::orvanta
