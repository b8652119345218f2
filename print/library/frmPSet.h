#pragma once

#include <QDialog>
#include <QSizeF>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace Ui {
class frmPSet;
}
namespace ini {
class Changes;
}

// The print-settings dialog: edits the layout of one report (paper, orientation, margins, fonts, title,
// positions, printed parts, printer, and in grids the printed columns, added strings and lines and the
// custom items). Everything is read when it opens and written, in the layout file's own keys and forms,
// on OK or Apply, as one write: all of it or, when the file cannot be written, none of it. Typed values are
// checked before anything is written, and a write the file refuses is reported and is not a success.
class frmPSet : public QDialog {
    Q_OBJECT
public:
    explicit frmPSet(QWidget* parent = nullptr);
    ~frmPSet() override;

    // Set by the opener before the modal show.
    short mIN_INDEX = 0;              // layout number
    short mIN_COLS = 0;               // report grid columns; 0 for a custom-items-only report
    QStringList mIN_COLHEADER;        // the grid's row-0 texts, trimmed
    std::vector<float> mIN_COLWIDTH;  // the column widths the report uses now, twips
    QVariant mIN_CUSTOM;              // the report's custom keys (a list), or anything else for none
    // Read by the opener afterwards: closed with OK after a successful save.
    bool mOUT_OK = false;

    // Loads the settings and shows the dialog modally; a missing settings file is reported and ends the
    // dialog before it shows.
    int exec() override;
    // What exec does before it shows the dialog: the settings loaded, the first page up, the size fixed.
    // False after telling that the settings file is missing.
    bool Prepare();
    // Writes every setting (OK and Apply). False, with a message, when a typed value is invalid (nothing is
    // written then) or when the file refuses a write.
    bool SaveSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    enum Group {
        kPaper,
        kFontSize,
        kPrintFlag,
        kTitle,
        kTableFlag,
        kColumn,
        kAddString,
        kAddLine,
        kCustom,
        kGroups
    };
    struct Invalid {
        QWidget* where;
        QString what;
    };

    // The column rows' cells as loaded.
    std::vector<QStringList> loadedCols_;
    // The printer shown at load when the setting was empty; -2 when the setting named one.
    int loadedPrinter_ = -2;

    bool LoadSettings(bool IsFirst);
    void FillLists();
    void MakeSectionNames();
    void SelectSizeItem(const QString& Text, int Index);
    void PaperSettings(bool IsLoad);
    void FontSizeSettings(bool IsLoad);
    void PrintFlagSettings(bool IsLoad);
    void TitleSettings(bool IsLoad);
    void TableFlagSettings(bool IsLoad);
    void ColumnSettings(bool IsLoad);
    void AddItemSettings(bool IsLoad, int kind);
    void CustomSettings(bool IsLoad);
    QString AlignText(int Number) const;
    short AlignNumber(const QString& Text) const;
    bool CustomKeysEmpty() const;

    // Added items of both kinds live here between the grid and the file.
    void ShowAddKind(int kind);
    void KeepAddGrid();
    void UpdateDelButton();
    // Shows the width of the printed columns against the width the paper has for them.
    void ShowTableWidth();
    // The paper the boxes describe, mm, as printed (turned for landscape); empty boxes give the defaults.
    QSizeF PaperOnBoxes() const;
    // Shows the rows per page against the rows the paper's height holds; false when they do not fit, with
    // the figures in *Why.
    bool ShowTableHeight(QString* Why = nullptr);

    // Grid pages.
    QTableWidget* GridOf(int editGrid) const;
    void EditCell(int editGrid);
    void ShowCellEditor(QTableWidget* grid, QWidget* editor);
    void CommitEdit();
    void HideEditors();
    void GridKeyMove(QTableWidget* grid, int key);
    void GridActivated(int editGrid);
    void ToggleNoPrint(int row);
    void OnAddKind(int kind);
    void OnAdd();
    void OnDel();
    void OnCustomToggled();
    void OnOK();
    void OnApply();

    std::vector<Invalid> Validate();
    // Gather the save's changes into pending_.
    void Put(const QString& Section, const QString& Key, const QString& Value);
    void Remove(const QString& Section, const QString& Key);

    QComboBox* FSize(int i) const;
    QLineEdit* TxtPrint(int i) const;
    QLineEdit* TxtTitle(int i) const;
    QLineEdit* TxtEdit(int i) const { return txtEdit_[i]; }

    std::unique_ptr<Ui::frmPSet> ui;
    QString mIniFile;
    QString mSecCommon, mSecTable, mSecAddString, mSecAddLine, mSecCustom;
    int mEditGrid = 0;
    bool mEditNumeric = false;
    QString mEditOldText;
    QLineEdit* txtEdit_[3] = {};
    QComboBox* cboEdit_ = nullptr;
    bool loaded_[kGroups] = {};
    ini::Changes* pending_ = nullptr;      // the save under way
    std::vector<QStringList> addRows_[2];  // strings, lines: the cells of each row
    int addKind_ = 0;                      // the kind the grid shows
};
