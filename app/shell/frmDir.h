#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QListWidgetItem;

namespace Ui {
class frmDir;
}

// The folder picker of the backup dialog: set InitPath, show it modally, then read IsSelected and
// SelectedPath.
class frmDir : public QDialog {
    Q_OBJECT
public:
    explicit frmDir(QWidget* parent = nullptr);
    ~frmDir() override;

    // The chosen folder, ending with "/".
    QString SelectedPath;
    // True when the user left the picker with its Select button.
    bool IsSelected = false;
    // The folder to start from; empty means the program folder.
    QString InitPath;

    // The folder the folder list shows.
    QString ListPath() const { return listPath_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void SetListPath(const QString& path);
    void FillDrives();
    void DriveChosen(int index);
    void FolderClicked(QListWidgetItem* item);
    void FolderOpened(QListWidgetItem* item);

    std::unique_ptr<Ui::frmDir> ui;
    QString listPath_;
};
