// A host without a QApplication (a console program): it creates CoOrvanta through the registry
// and opens each search dialog, printing the answers, which must be E_FAIL.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

#include "platform/com/com_runtime.h"
#include "tests/albumserver/album_server.h"
#include "typelibs/orvanta.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // The temporary folder holds the server's database and is removed when main returns.
    auto albums = kv::test::AlbumServer::create(folder.filePath(QStringLiteral("albums.db")));
    // The server's ISearch2 side is what every dialog call below receives as its server.
    IUnknown* server = static_cast<ISearch2*>(albums.get());
    CoInitialize(nullptr);
    IUnknown* object = nullptr;
    // If creation fails the program returns 1 before any interface is queried.
    if (FAILED(CoCreateInstance(CLSID_CoOrvanta, nullptr, 7, IID_IUnknown, reinterpret_cast<void**>(&object)))) {
        std::printf("not created\n");
        return 1;
    }
    ISearchDlg1* grid1 = nullptr;
    ISearchDlg2* grid2 = nullptr;
    ISearchDlgModal1* page1 = nullptr;
    ISearchDlgModal2* page2 = nullptr;
    ISearchDlgNM1* pageNM = nullptr;
    // Each successful query adds a reference that the loop at the end gives back.
    object->QueryInterface(IID_ISearchDlg1, reinterpret_cast<void**>(&grid1));
    object->QueryInterface(IID_ISearchDlg2, reinterpret_cast<void**>(&grid2));
    object->QueryInterface(IID_ISearchDlgModal1, reinterpret_cast<void**>(&page1));
    object->QueryInterface(IID_ISearchDlgModal2, reinterpret_cast<void**>(&page2));
    object->QueryInterface(IID_ISearchDlgNM1, reinterpret_cast<void**>(&pageNM));
    // The results start at zero, so a call that never writes its last argument prints 00000000 in
    // the second column.
    HRESULT results[5] = {0, 0, 0, 0, 0};
    // A braced list is evaluated in order, so the five calls run from the first dialog to the
    // last.
    const HRESULT calls[5] = {
        grid1->SearchDlg(5, &server, 0, &results[0]),
        grid2->ShowSearchDlg(5, &server, 0, &results[1]),
        page1->Show(5, &server, 0, VARIANT_FALSE, &results[2]),
        page2->Show(5, &server, 0, VARIANT_FALSE, 1, &results[3]),
        pageNM->ShowNM(5, &server, 0, VARIANT_FALSE, &results[4]),
    };
    // Each line prints a method's own return value and then the value it wrote through its last
    // argument, as eight hex digits each.
    for (int i = 0; i < 5; ++i)
        std::printf("%08X %08X\n", unsigned(calls[i]), unsigned(results[i]));
    // Six references are given back: one for each queried interface and the creation reference of
    // object.
    for (IUnknown* itf : {static_cast<IUnknown*>(grid1), static_cast<IUnknown*>(grid2), static_cast<IUnknown*>(page1),
                          static_cast<IUnknown*>(page2), static_cast<IUnknown*>(pageNM), object})
        itf->Release();
    // This runs only after every release, so all references are given back while COM is still
    // initialized.
    CoUninitialize();
    return 0;
}
