/*
 * Drives DialogFileChooser against real QFileDialog windows by arming a zero-delay timer before
 * each chooser call, so the callback runs inside the dialog's modal event loop, reads what the
 * dialog shows, then accepts or rejects it. The open test checks that the folder, the filter
 * captions and the existing-file mode reach the dialog, that an accepted choice comes back as the
 * selected file, and that a rejected dialog gives no file. The save test checks that a suggested
 * path is split into the folder shown and the name prefilled, and that a bare typed name lands in
 * that folder.
 */
#include "platform/qt/dialogfilechooser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quorvex {
namespace {

// Each FileType pairs the caption listed in the dialog with the extension; the open test expects
// the caption alone as the dialog's only name filter.
const std::vector<FileType> kExamFiles = {{QStringLiteral("ECG+dados(*.crv)"), QStringLiteral(".crv")}};

// Runs `act` on the file dialog that the next call opens, from inside its event loop.
void onNextDialog(const std::function<void(QFileDialog*)>& act)
{
    // A zero-delay timer fires only when an event loop runs again, which here is the modal loop of
    // the dialog the next chooser call opens.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // ASSERT inside the lambda only leaves the lambda, so with no modal dialog `act` is
        // skipped and the failure is recorded.
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

TEST(DialogFileChooser, OpenDialogOffersTheTypesInTheFolderAndGivesTheChosenFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exame.crv"));
    // An empty file is enough; in ExistingFile mode the dialog can only return a file that exists.
    QFile(path).open(QIODevice::WriteOnly);
    DialogFileChooser chooser;

    QString folder;
    QStringList filters;
    onNextDialog([&](QFileDialog* d) {
        folder = d->directory().absolutePath();
        filters = d->nameFilters();
        EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
        d->selectFile(path);
        static_cast<QDialog*>(d)->accept();
    });
    const std::optional<ChosenFile> chosen =
        chooser.chooseFileToOpen(QStringLiteral("Abre"), dir.path(), kExamFiles);
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(filters, QStringList{QStringLiteral("ECG+dados(*.crv)")});
    ASSERT_TRUE(chosen);
    // Canonical paths compare equal even if the temporary folder is reached through a symbolic
    // link or spelled differently by the dialog.
    EXPECT_EQ(QFileInfo(chosen->path).canonicalFilePath(), QFileInfo(path).canonicalFilePath());

    // A cancelled dialog must give an empty optional, not an empty path.
    onNextDialog([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(chooser.chooseFileToOpen(QStringLiteral("Abre"), dir.path(), kExamFiles));
}

// The save dialog shows the suggested folder with the suggested name; a name typed there without a
// folder is the file of that name in the folder shown.
TEST(DialogFileChooser, SaveDialogShowsTheSuggestedFolderAndKeepsATypedNameInIt)
{
    QTemporaryDir dir;
    DialogFileChooser chooser;
    QString folder;
    QString name;
    onNextDialog([&](QFileDialog* d) {
        folder = d->directory().absolutePath();
        // The name field is found by its object name; if the dialog has no such child the test
        // fails here instead of typing nowhere.
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        name = edit->text();
        edit->setText(QStringLiteral("digitado.crv"));
        static_cast<QDialog*>(d)->accept();
    });
    const std::optional<ChosenFile> chosen = chooser.chooseFileToSave(
        QStringLiteral("Salvar"), dir.filePath(QStringLiteral("202400001Ana.crv")), kExamFiles);
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(name, QStringLiteral("202400001Ana.crv"));
    ASSERT_TRUE(chosen);
    // "digitado.crv" typed without a folder comes back as dir/digitado.crv.
    EXPECT_EQ(chosen->path, QDir(dir.path()).absoluteFilePath(QStringLiteral("digitado.crv")));
}

} // namespace
} // namespace quorvex
