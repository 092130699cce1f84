#pragma once
// The scan wizard's per-kind type lists: every type it knows and the checked ones, kept in the
// same eight list values of the options key as the Options dialog's lists.
#include <QString>
#include <QStringList>
#include <array>

#include "viewer/core/filter_lists.h"

namespace kv::viewer {

struct WizardTypeList {
    QStringList types;    // in list order
    QStringList checked;  // the checked entries, in list order
};
using WizardTypeLists = std::array<WizardTypeList, kMediaKindCount>;

// Per kind: the stored list with its stored checks, or, when the kind's type value is empty,
// missing or unreadable, the built-in list with every entry checked.
WizardTypeLists LoadWizardTypeLists();
// Writes the eight list values (types and checked types per kind, "*." + type + ";" each),
// creating the key. False, with what failed in *error, when the key or a value cannot be written.
bool SaveWizardTypeLists(const WizardTypeLists& lists, QString* error);

}  // namespace kv::viewer
