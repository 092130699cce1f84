#pragma once
// "Create Rivuz": the flyer's name, location, picture size and compression, background colour
// and captions; Create builds the flyer while the progress dialog is up.
#include <QColor>
#include <QDialog>
#include <QElapsedTimer>

#include <memory>

#include "flyer/writer/flyer.h"
#include "flyer/writer/flyer_host.h"
#include "platform/translation/binary_dictionary.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kv::flyer {

class TfrmCreationProgress;

// The dialog's writer field is named after the program it builds (`Rivuz`).
class TfrmMaker : public QDialog, public FlyerHost {
    Q_OBJECT
public:
    explicit TfrmMaker(QWidget* parent = nullptr);
    ~TfrmMaker() override;

    // Ready for a new MakeFlyer: a new, empty writer, Create enabled, the default name.
    void Nullizer();
    void FormShow();
    void FormActivate();
    void btSendClick();
    void btCloseClick();
    void btColorClick();
    QString Translated(const QString& text) const;

    // FlyerHost
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    QString FlyerName() const override;
    QWidget* Window() const override { return const_cast<TfrmMaker*>(this); }
    void WorkDone() override;

    QString LastOutputFile;
    std::unique_ptr<TFlyer> Rivuz;
    QColor Color = Qt::black;  // the colour dialog's colour

    QLabel* Label2 = nullptr;
    QGroupBox* rgImgCompression = nullptr;
    QButtonGroup* ImgCompression = nullptr;
    QGroupBox* rgMaxImgSize = nullptr;
    QButtonGroup* MaxImgSize = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* m_edtLocation = nullptr;
    QToolButton* m_btnBrowse = nullptr;
    QPushButton* btColor = nullptr;
    QFrame* Panel1 = nullptr;
    QCheckBox* cbShowFilenames = nullptr;
    QCheckBox* chbOpenFolder = nullptr;
    QPushButton* btSend = nullptr;
    QPushButton* btClose = nullptr;
    // The progress dialog of the running Create; null otherwise.
    TfrmCreationProgress* Progress = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void WMStartCreation();
    void showColor();

    BinaryDictionary m_dictionary;
    bool m_showingLanguageMessage = false;
    QElapsedTimer m_sinceLanguageMessage;
};

}  // namespace kv::flyer
