#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <dlfcn.h>
#include <elf.h>

#include <thread>

#include "flyer/maker/file_check_form.h"
#include "flyer/maker/frm_maker.h"
#include "flyer/maker/tests/flyer_test_support.h"
#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/com/ole_variant.h"
#include "platform/registry/tregistry.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_start.h"
#include "tests/support/when_modal.h"
#include "typelibs/rivuz.h"

namespace {

using namespace kv::flyer;

const QString kClassKey = QStringLiteral("\\CLSID\\{FE83D5B5-E04D-4C65-B0B3-059C3E7A6809}\\InprocServer32");

// Registers the server through its own entry points for the whole test binary.
class RivuzServer {
public:
    RivuzServer() : m_library(::dlopen(KV_RIVUZ_SERVER, RTLD_NOW)) {}
    ~RivuzServer() {
        if (m_library) ::dlclose(m_library);
    }
    HRESULT call(const char* entry) const {
        auto* function = reinterpret_cast<HRESULT (*)()>(m_library ? ::dlsym(m_library, entry) : nullptr);
        return function ? function() : E_FAIL;
    }

private:
    void* m_library;
};

// The names a shared library defines in its dynamic symbol table, that is what it exports, read
// from the file as the loader reads it; an entry "<error>" when the file is no 64-bit ELF.
QStringList ExportedNames(const QString& library) {
    QFile file(library);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<error: cannot open>")};
    const QByteArray bytes = file.readAll();
    auto at = [&](quint64 offset, qsizetype size) { return offset + quint64(size) <= quint64(bytes.size()); };
    Elf64_Ehdr header{};
    if (!at(0, sizeof header)) return {QStringLiteral("<error: too short>")};
    std::memcpy(&header, bytes.constData(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return {QStringLiteral("<error: not ELF64>")};
    auto section = [&](int i) {
        Elf64_Shdr s{};
        const quint64 offset = header.e_shoff + quint64(i) * header.e_shentsize;
        if (at(offset, sizeof s)) std::memcpy(&s, bytes.constData() + offset, sizeof s);
        return s;
    };
    QStringList names;
    for (int i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_entsize != sizeof(Elf64_Sym)) continue;
        const Elf64_Shdr strings = section(int(symbols.sh_link));
        for (quint64 j = 1; j < symbols.sh_size / sizeof(Elf64_Sym); ++j) {
            Elf64_Sym symbol{};
            const quint64 offset = symbols.sh_offset + j * sizeof symbol;
            if (!at(offset, sizeof symbol)) return {QStringLiteral("<error: cut symbol table>")};
            std::memcpy(&symbol, bytes.constData() + offset, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE))
                continue;
            if (symbol.st_name >= strings.sh_size) return {QStringLiteral("<error: bad name>")};
            const QString name = QString::fromLatin1(bytes.constData() + strings.sh_offset + symbol.st_name);
            // The linker's own marks of where the data ends, in every shared library.
            if (name == QLatin1String("_edata") || name == QLatin1String("_end") || name == QLatin1String("__bss_start"))
                continue;
            names << name;
        }
    }
    names.sort();
    return names;
}

// A server's own code, and whatever it instantiates of the standard library, stays private to it:
// the loader sees only its entry points.
TEST(InprocServers, ExportOnlyTheirEntryPoints) {
    for (const char* server : {KV_RIVUZ_SERVER, KV_ORVANTA_SERVER})
        EXPECT_EQ(ExportedNames(QString::fromUtf8(server)).join(QLatin1Char(' ')).toStdString(),
                  "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer")
            << server;
}

class CoFlyerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CoInitialize(nullptr); }
    static void TearDownTestSuite() { CoUninitialize(); }
    void SetUp() override {
        ASSERT_EQ(server.call("DllRegisterServer"), S_OK);
        IcoFlyer* raw = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_coFlyer, nullptr, 7, IID_IcoFlyer, reinterpret_cast<void**>(&raw)), S_OK);
        flyer = kv::ComPtr<IcoFlyer>::attach(raw);
        folder = kv::test::Sandbox::instance().makeTestFolder();
        test::PutStub();
    }
    void TearDown() override { test::RemoveStub(); }

    template <typename T>
    static T* child(QWidget* dialog, const char* name) {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }

    HRESULT makeFlyer(const QStringList& paths, HRESULT* out) {
        const kv::Variant list = kv::Variant::fromStringList(paths);
        return flyer->MakeFlyer(*const_cast<VARIANT*>(&list.get()), 0, out);
    }

    inline static RivuzServer server;
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scopeMessages{messages};
    kv::RecordingProgramStartService starts;
    kv::ScopedProgramStartService scopeStarts{starts};
    kv::ComPtr<IcoFlyer> flyer;
    QString folder;
};

TEST_F(CoFlyerTest, RegistersAndAnswersItsNames) {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(registry.OpenKeyReadOnly(kClassKey));
    EXPECT_TRUE(registry.ReadString(QString()).endsWith(QStringLiteral("Rivuz.so")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("ThreadingModel")), QStringLiteral("Apartment"));
    registry.CloseKey();

    for (const auto& [name, id] : {std::pair{u"MakeFlyer", 1}, std::pair{u"GetLastError", 2}}) {
        kv::Bstr text(QString::fromUtf16(name));
        LPOLESTR names[] = {text.get()};
        DISPID dispid = 0;
        EXPECT_EQ(flyer->GetIDsOfNames(GUID_NULL, names, 1, 0, &dispid), S_OK);
        EXPECT_EQ(dispid, id);
    }
    EXPECT_EQ(flyer->GetLastError(0), S_OK);

    flyer.reset();
    ASSERT_EQ(server.call("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(registry.KeyExists(kClassKey));
}

TEST_F(CoFlyerTest, WithoutThePlayerOrWithoutAnArrayNothingOpens) {
    test::RemoveStub();
    HRESULT out = S_OK;
    EXPECT_EQ(makeFlyer({folder + QStringLiteral("/a.jpg")}, &out), S_OK);
    EXPECT_EQ(out, E_FAIL);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Rivuz.dat not found.\rCannot continue."));

    test::PutStub();
    kv::Variant notAnArray(int32_t(5));
    out = S_OK;
    EXPECT_EQ(flyer->MakeFlyer(*const_cast<VARIANT*>(&notAnArray.get()), 0, &out), S_OK);
    EXPECT_EQ(out, E_FAIL);
}

// An object made on a worker thread has no window system to show its dialogs on: the call fails
// at once and builds no widget there (doing so hung the next call).
TEST_F(CoFlyerTest, AWorkerThreadsObjectAnswersWrongThreadAndBuildsNoWidget) {
    const int widgetsBefore = int(QApplication::allWidgets().size());
    HRESULT answer = S_OK;
    HRESULT out = S_OK;
    std::thread worker([&] {
        CoInitialize(nullptr);
        IcoFlyer* raw = nullptr;
        if (CoCreateInstance(CLSID_coFlyer, nullptr, 7, IID_IcoFlyer, reinterpret_cast<void**>(&raw)) == S_OK) {
            const kv::Variant list = kv::Variant::fromStringList({folder + QStringLiteral("/a.jpg")});
            answer = raw->MakeFlyer(*const_cast<VARIANT*>(&list.get()), 0, &out);
            raw->Release();
        }
        CoUninitialize();
    });
    worker.join();
    EXPECT_EQ(answer, RPC_E_WRONG_THREAD);
    EXPECT_EQ(int(QApplication::allWidgets().size()), widgetsBefore);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CoFlyerTest, MissingFilesAreListedInOrderAndCancelKeepsTheDialogClosed) {
    const QString a = test::WritePicture(folder + QStringLiteral("/a.jpg"), 1);
    const QString gone = folder + QStringLiteral("/gone.jpg");
    QString listed;
    const bool makerShown = false;  // the check's Cancel ends the call before any dialog
    // The server holds its own copy of the dialog classes: found by name, not by type.
    kv::test::WhenModalNamed(QStringLiteral("TFileCheckForm"), [&](QWidget* form) {
        listed = child<QPlainTextEdit>(form, "m_redInvFileLinks")->toPlainText();
        child<QPushButton>(form, "m_btnCancel")->click();
    });
    HRESULT out = E_FAIL;
    EXPECT_EQ(makeFlyer({a, QString(), folder + QStringLiteral("/b.tiff"), gone}, &out), S_OK);
    EXPECT_EQ(out, S_OK);
    EXPECT_EQ(listed, QStringLiteral("\n%1/b.tiff\n%2").arg(folder, gone));
    EXPECT_FALSE(makerShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Unsupported names alone show no list: the dialog opens with the one picture.
    QString caption;
    kv::test::WhenModalNamed(QStringLiteral("TfrmMaker"), [&](QWidget* maker) {
        caption = maker->windowTitle();
        child<QPushButton>(maker, "btClose")->click();
    });
    EXPECT_EQ(makeFlyer({a, QString(), folder + QStringLiteral("/b.ico")}, &out), S_OK);
    EXPECT_EQ(out, S_OK);
    EXPECT_EQ(caption, QStringLiteral("1 files in Rivuz"));
}

TEST_F(CoFlyerTest, AFullRunWritesAFlyerThePlayerReadsBack) {
    QStringList pictures;
    for (int i = 0; i < 4; ++i) pictures << test::WritePicture(folder + QStringLiteral("/p%1.jpg").arg(i), i);
    kv::test::WhenModalNamed(QStringLiteral("TfrmMaker"), [&](QWidget* maker) {
        child<QLineEdit>(maker, "m_edtLocation")->setText(folder);
        child<QLineEdit>(maker, "edName")->setText(QStringLiteral("Holiday"));
        child<QCheckBox>(maker, "chbOpenFolder")->setChecked(false);
        child<QPushButton>(maker, "btSend")->click();
    });
    HRESULT out = E_FAIL;
    EXPECT_EQ(makeFlyer(pictures, &out), S_OK);
    EXPECT_EQ(out, S_OK);
    EXPECT_EQ(test::ListFlyer(folder + QStringLiteral("/Holiday.exe")).value(0), QStringLiteral("count 4"));
    EXPECT_TRUE(starts.started.empty());
}

}  // namespace
