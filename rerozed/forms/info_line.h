#pragma once
// The banner's info line: a picture's name and its sizes on the banner's logo, which runs from
// navy to silver. A name too long for the line is shortened in the middle, never the sizes after
// it, and the white text has a dark rim so that it reads on the light end of the logo too.
#include <QLabel>

namespace kv::rerozed {

class InfoLine : public QLabel {
    Q_OBJECT
public:
    explicit InfoLine(const QString& text, QWidget* parent = nullptr);

    // `name` gives way first when the line is too short; `details` follows it whole.
    void setInfo(const QString& name, const QString& details);
    // What the line shows at its present width; text() keeps the whole text.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QString m_details;
};

}  // namespace kv::rerozed
