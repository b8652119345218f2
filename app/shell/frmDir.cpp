/*
 * A modal folder picker. When shown, it resolves the starting folder, lists that folder's
 * ancestors and sub-folders, and fills the drive box with the roots of the mounted volumes. A
 * single click only puts a folder in the label, which is the pending choice. A double click
 * relists from that folder, and choosing a drive relists from its root. Select copies the label's
 * text into SelectedPath and sets IsSelected; Cancel clears IsSelected.
 */
#include "shell/frmDir.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStyle>

#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui_frmDir.h"
#include "vbrt/Vb.h"

namespace {

// Example: "C:/Data" becomes "C:/Data/"; a path already ending in "/" is returned unchanged.
QString WithSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// The "drive" of a folder: the root of the volume it lies on.
QString DriveOf(const QString& path) {
    // When no volume root can be found for the path, "/" stands in as its drive.
    const QString root = QStorageInfo(path).rootPath();
    return root.isEmpty() ? QStringLiteral("/") : root;
}

}  // namespace

frmDir::frmDir(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmDir>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::SetBackColor(this, ui::kLightGrey);
    ui->cmdSel->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ui->cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    ui::Connect(ui->drvList, &QComboBox::activated, this, [this](int i) { DriveChosen(i); });
    ui::Connect(ui->dirList, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* it) { FolderClicked(it); });
    ui::Connect(ui->dirList, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem* it) { FolderOpened(it); });
    ui::Connect(ui->cmdSel, &QPushButton::clicked, this, [this] {
        SelectedPath = vb::Trim(ui->lblCur->text());
        IsSelected = true;
        accept();
    });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] {
        IsSelected = false;
        reject();
    });
}

frmDir::~frmDir() = default;

void frmDir::showEvent(QShowEvent* e) try {
    QString start = InitPath.isEmpty() ? AppPath() : InitPath;
    // A starting folder that no longer exists falls back to the program folder.
    if (!QFileInfo(start).isDir()) start = AppPath();
    // absolutePath turns a relative starting folder into a full one before it is listed.
    SetListPath(QDir(start).absolutePath());
    // Runs after SetListPath because it needs listPath_ to find the current drive.
    FillDrives();
    ui->lblCur->setText(WithSlash(listPath_));
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmDir::FillDrives() {
    ui->drvList->clear();
    QStringList roots;
    // Volumes that are invalid or not ready are skipped, and a root reported twice is kept once.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    const QString current = DriveOf(listPath_);
    // The current folder's drive is added even when no ready volume reported it, so the index set
    // below can always find it after sorting.
    if (!roots.contains(current)) roots << current;
    roots.sort();
    ui->drvList->addItems(roots);
    ui->drvList->setCurrentIndex(roots.indexOf(current));
}

// The list shows the folder's ancestors from the root down, then its sub-folders, like a folder list box.
void frmDir::SetListPath(const QString& path) {
    // cleanPath folds ".." and drops the trailing slash, e.g. "C:/Data/../Tmp/" becomes "C:/Tmp",
    // so the walk upward starts from a canonical path.
    listPath_ = QDir::cleanPath(path);
    ui->dirList->clear();
    QStringList chain;
    // Example: for "C:/Tmp/a" the chain becomes "C:/", "C:/Tmp", "C:/Tmp/a". The walk stops at the
    // root, or where cdUp fails.
    for (QDir d(listPath_);;) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp()) break;
    }
    int depth = 0;
    for (const QString& folder : chain) {
        const QString name = QDir(folder).isRoot() ? folder : QFileInfo(folder).fileName();
        // Indented by two spaces per level: the root by 0, "Tmp" by 2, "a" by 4. The sub-folders
        // then take the next level down.
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, ui->dirList);
        // The full path is kept in UserRole; clicks read it, not the indented display text.
        item->setData(Qt::UserRole, folder);
        item->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        ++depth;
    }
    // The highlighted row is the listed folder itself, which is the last ancestor row.
    ui->dirList->setCurrentRow(ui->dirList->count() - 1);
    // Sub-folders are sorted by name ignoring case, and "." and ".." are left out.
    const QFileInfoList subs =
        QDir(listPath_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : subs) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub.fileName(), ui->dirList);
        item->setData(Qt::UserRole, sub.absoluteFilePath());
        item->setIcon(style()->standardIcon(QStyle::SP_DirClosedIcon));
    }
}

void frmDir::DriveChosen(int index) {
    const QString root = ui->drvList->itemText(index);
    // A root that is not a readable folder leaves the list unchanged and puts the drive box back
    // on the list's drive.
    if (QFileInfo(root).isDir() && QFileInfo(root).isReadable()) {
        SetListPath(root);
        return;
    }
    // An unreadable drive: back to the drive of the folder list.
    ui->drvList->setCurrentIndex(ui->drvList->findText(DriveOf(listPath_)));
}

void frmDir::FolderClicked(QListWidgetItem* item) {
    // Changes only the label, which is what Select takes; the list stays as it is.
    if (item) ui->lblCur->setText(WithSlash(item->data(Qt::UserRole).toString()));
}

void frmDir::FolderOpened(QListWidgetItem* item) {
    // Relists from the double-clicked folder, whether it is an ancestor or a sub-folder; the label
    // is left unchanged.
    if (item) SetListPath(item->data(Qt::UserRole).toString());
}
