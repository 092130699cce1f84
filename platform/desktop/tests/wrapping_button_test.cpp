#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>


#include "platform/desktop/wrapping_button.h"

namespace {

// In a window narrower than its caption, a radio button and a check box wrap onto more lines,
// are given their height, and take a click on their last line.
TEST(WrappingButton, ACaptionWiderThanItsWindowWrapsAndItsLinesTakeTheClick) {
    const QString caption = QStringLiteral("Automatically apply these settings to all images in the show");
    for (const bool radio : {true, false}) {
        SCOPED_TRACE(radio ? "radio button" : "check box");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QAbstractButton* button = radio ? static_cast<QAbstractButton*>(new kv::WrappingRadioButton(caption, &window))
                                        : static_cast<QAbstractButton*>(new kv::WrappingCheckBox(caption, &window));
        layout->addWidget(button);
        layout->addStretch(1);
        const int oneLine = button->fontMetrics().horizontalAdvance(caption);
        EXPECT_LT(button->minimumSizeHint().width(), oneLine / 3);
        window.resize(oneLine / 2, 300);
        window.show();
        QApplication::processEvents();
        EXPECT_LE(button->width(), oneLine / 2);
        EXPECT_GE(button->height(), 2 * button->fontMetrics().height());
        EXPECT_GE(button->height(), button->heightForWidth(button->width()));
        EXPECT_FALSE(button->isChecked());
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() - 3));
        EXPECT_TRUE(button->isChecked());
    }
}

}  // namespace
