#pragma once
// The page search dialog's fields as the saved search stores them: 952 bytes, little-endian,
// texts UTF-8 and NUL-terminated within their fields, every unused byte zero.
#include <cstddef>
#include <cstdint>

namespace kv::orvanta {

#pragma pack(push, 1)
struct TSearcherState {
    char simpleText[201];  // at most 200 characters
    char memo[101];
    char owner[101];
    char artist[101];
    char label[101];
    char fileName[101];
    char location[101];
    char name[101];
    uint8_t includeSubAlbums;
    uint8_t sizeOn;
    int8_t sizeCondition;  // 0 less than, 1 greater than, 2 equal to, 3 between; -1 none
    uint8_t reserved1;
    int32_t sizeFrom;  // KB
    int32_t sizeTo;
    uint8_t dateOn;
    int8_t dateCondition;
    uint8_t reserved2[6];
    double dateFrom;  // days since 1899-12-30, time of day as the fraction
    double dateTo;
    uint8_t advancedPage;
    uint8_t reserved3[7];
};
#pragma pack(pop)

static_assert(sizeof(TSearcherState) == 952);
static_assert(offsetof(TSearcherState, name) == 807);
static_assert(offsetof(TSearcherState, includeSubAlbums) == 908);
static_assert(offsetof(TSearcherState, sizeFrom) == 912);
static_assert(offsetof(TSearcherState, dateOn) == 920);
static_assert(offsetof(TSearcherState, dateFrom) == 928);
static_assert(offsetof(TSearcherState, advancedPage) == 944);

}  // namespace kv::orvanta
