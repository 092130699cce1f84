#pragma once
// A right-aligned edit that lets only the digits and Backspace through from the keyboard.
// Pasted text is not filtered.
#include "orvanta/searchdlg/kv_redit.h"

namespace kv::orvanta {

class KvRIntEdit : public KvREdit {
    Q_OBJECT
public:
    explicit KvRIntEdit(QWidget* parent = nullptr) : KvREdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kv::orvanta
