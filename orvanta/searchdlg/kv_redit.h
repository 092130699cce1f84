#pragma once
// An edit whose text is right-aligned.
#include <QLineEdit>

namespace kv::orvanta {

class KvREdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KvREdit(QWidget* parent = nullptr) : QLineEdit(parent) { setAlignment(Qt::AlignRight | Qt::AlignVCenter); }
};

}  // namespace kv::orvanta
