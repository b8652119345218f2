/*
 * Loads the print layout's settings file into four tabs of boxes, checkboxes and three grids, and
 * writes it back on OK or Apply. Loading runs group by group, from the paper and font sizes
 * through the columns to the added and custom items, and marks each group that loads in loaded_; a
 * save writes only marked groups. A save first checks every number. It then collects all writes in
 * one ini::Changes, which pending_ points at while the groups' write methods run, and saves that
 * in one go. Grid cells are edited through a text box or an alignment list laid over the current
 * cell by EditCell and committed by CommitEdit from the event filter. Both kinds of added items
 * share one grid; addRows_ holds them, and KeepAddGrid must run before they are read.
 */
#include "library/frmPSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ini/Ini.h"
#include "library/DrawSurface.h"
#include "library/LayoutFile.h"
#include "library/PrintGlobals.h"
#include "library/PrintMessage.h"
#include "library/PrinterChoice.h"
#include "ui/Guard.h"
#include "ui_frmPSet.h"
#include "vbrt/Vb.h"

using namespace olvaster;

namespace {

// The mark in column 2 of the column grid for a column that is not printed; ColumnSettings writes
// flag 1 for it and 0 for anything else.
const QString kNoPrint = QStringLiteral("√");
// Grid headers: alignment mark, caption, and blanks that set the column's width.
const QString kH1 = QStringLiteral("^序号|<列名             |^不需打印  |^列宽度   |^列格式      ");
const QString kH2 = QStringLiteral("^序号   |<横坐标        |<纵坐标        |<打印内容         |  ");
const QString kH3 = QStringLiteral("^序号  |<起点横坐标  |<起点纵坐标 |<终点横坐标  |<终点纵坐标  |  ");
const QString kH4 = QStringLiteral("^关健字         |<标题               |<横坐标   |<纵坐标   |   ");

// Indexed like TxtPrint(0..7): width, height, the two fixes, the two margins, rows per page and
// row distance.
const char* const kPaperKeys[8] = {"PrintWidth", "PrintHeight", "VFix",        "HFix",
                                   "LeftMargin", "TopMargin",   "RowsPerPage", "RowDistance"};
// Shown on load in place of any stored number that reads as 0.
const double kPaperDefaults[8] = {210, 297, 0, 0, 4, 8, 42, 6};
// Indexed like FSize(0..4).
const char* const kSizeKeys[5] = {"HeaderSize", "BodySize", "FooterSize", "AddSize", "CustomSize"};
// Indexed like chkPrint_0..5; kTableKeys below is indexed like chkTable_0..2.
const char* const kFlagKeys[6] = {"PrintName", "PrintAddress", "PrintDate",
                                  "IsCustom",  "PrintPage",    "PrintUnderLine"};
const char* const kTableKeys[3] = {"PrintColHeader", "PrintTableLine", "PrintLeaveLine"};

// The number text of a single-precision value ("210", "0", "12.5").
QString Num(double v) {
    // Cast to float first, so the text carries single precision: 12.5 stays "12.5".
    return vb::CStrSingle(static_cast<float>(v));
}
double Lead(const QString& text) {
    return vb::Val(text);
}
// A stored number as a 16-bit integer; values beyond the range are held at its ends.
short ToShort(double v) {
    if (std::isnan(v)) return 0;
    // Rounds to the nearest integer before clamping: 40000 gives 32767, and 2.4 gives 2.
    return static_cast<short>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}
// A stored tick: 0, 1 or 2 (greyed); any other number reads as ticked, as the report reads it as on.
Qt::CheckState Tick(double v) {
    // A stored 2.4 rounds to 2 and shows greyed; 3 or -1 shows ticked.
    switch (ToShort(v)) {
        case 0:
            return Qt::Unchecked;
        case 2:
            return Qt::PartiallyChecked;
        default:
            return Qt::Checked;
    }
}
// The inverse of Tick. Writing 1 for any ticked box turns a stored 3 into 1 once the dialog saves.
QString TickText(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Checked:
            return QStringLiteral("1");
        case Qt::PartiallyChecked:
            return QStringLiteral("2");
        default:
            return QStringLiteral("0");
    }
}

// Each '|' part is one column. A leading ^ centres it, > right-aligns it, and anything else, <
// included, left-aligns it. clear() also drops earlier headers and items, so the grid can be
// reformatted in place, as ShowAddKind does.
void ApplyFormat(QTableWidget* t, const QString& format) {
    const QStringList parts = format.split(QLatin1Char('|'));
    t->clear();
    t->setRowCount(0);
    t->setColumnCount(static_cast<int>(parts.size()));
    const QFontMetrics fm(t->font());
    for (int c = 0; c < parts.size(); ++c) {
        QString p = parts[c];
        Qt::Alignment a = Qt::AlignLeft;
        if (p.startsWith(QLatin1Char('^')))
            a = Qt::AlignHCenter;
        else if (p.startsWith(QLatin1Char('>')))
            a = Qt::AlignRight;
        // The alignment mark is removed, but the blanks stay in p: they widen the column at the
        // width step, and only the caption is trimmed.
        if (!p.isEmpty() && QStringLiteral("^<>").contains(p.at(0))) p.remove(0, 1);
        auto* h = new QTableWidgetItem(p.trimmed());
        // The header keeps the alignment under UserRole so that SetCell gives each new cell in the
        // column the same alignment.
        h->setData(Qt::UserRole, static_cast<int>(a | Qt::AlignVCenter));
        t->setHorizontalHeaderItem(c, h);
        t->setColumnWidth(c, fm.horizontalAdvance(p) + 12);
    }
}

QString Cell(const QTableWidget* t, int row, int col) {
    const QTableWidgetItem* it = t->item(row, col);
    return it ? it->text() : QString();
}

// Creates the cell's item only on first use. Its flags leave out ItemIsEditable, so text changes
// only through the overlay editors and this function.
void SetCell(QTableWidget* t, int row, int col, const QString& text) {
    QTableWidgetItem* it = t->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (const QTableWidgetItem* h = t->horizontalHeaderItem(col))
            it->setTextAlignment(Qt::Alignment(h->data(Qt::UserRole).toInt()));
        if (col == 0 && t->property("fixedFirstCol").toBool()) it->setBackground(t->palette().button());
        t->setItem(row, col, it);
    }
    it->setText(text);
}

// Every cell of the new row gets an item, so alignment and background are set before any text
// arrives. Returns the new row's index.
int AppendRow(QTableWidget* t) {
    const int r = t->rowCount();
    t->setRowCount(r + 1);
    for (int c = 0; c < t->columnCount(); ++c) SetCell(t, r, c, QString());
    return r;
}

QStringList RowCells(const QTableWidget* t, int row) {
    QStringList cells;
    for (int c = 0; c < t->columnCount(); ++c) cells << Cell(t, row, c);
    return cells;
}

void SetupGrid(QTableWidget* t, bool fixedFirstCol) {
    t->setProperty("fixedFirstCol", fixedFirstCol);
    // With no edit triggers, a double-click or Enter reaches GridActivated instead of Qt's own
    // editor.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectItems);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setHighlightSections(false);
}

// A typed number, read by the program's one reader as the box's whole text (blanks at its ends aside): empty
// (when allowed), or a whole number (integer) or a decimal within [lo, hi]. "1e1", "+5", "4." for a whole
// number and the like are no number.
bool ValidNumber(const QString& text, bool allowEmpty, double lo, double hi, bool integer = false) {
    // Blank text passes only when allowEmpty is set. Whole numbers check their range inside
    // WholeNumber with lo and hi cut to int. "12.5" with 0 to 1000 passes; "" with allowEmpty
    // false fails.
    if (vb::TrimKeyBlanks(text).isEmpty()) return allowEmpty;
    if (integer) return vb::WholeNumber(text, static_cast<int>(lo), static_cast<int>(hi)).has_value();
    const std::optional<double> v = vb::DecimalNumber(text);
    return v && std::isfinite(*v) && *v >= lo && *v <= hi;
}

// A box's or a cell's number as that check read it; 0 for an empty one (or one the check refuses, which is
// never written).
double Number(const QString& text) {
    // Any text DecimalNumber refuses reads as 0, so a cell or box that Validate would reject adds
    // 0 to the sums shown in the labels.
    return vb::DecimalNumber(text).value_or(0);
}
double BoxNumber(const QLineEdit* box) {
    return Number(box->text());
}
// What the settings file gets for a number box: the number the check read, or nothing for an empty box.
QString NumberText(const QLineEdit* box) {
    // An empty or blank box writes an empty value rather than 0.
    return vb::TrimKeyBlanks(box->text()).isEmpty() ? QString() : Num(BoxNumber(box));
}

QString RangeText(double lo, double hi, bool integer = false) {
    return QStringLiteral("%1 到 %2 之间的%3")
        .arg(QString::number(lo), QString::number(hi),
             integer ? QStringLiteral("整数") : QStringLiteral("数字"));
}

// Checks the kept rows of the hidden added kind. Column 0 holds the row number, so it is skipped.
// The range matches the check on the shown added grid.
bool RowsValid(const std::vector<QStringList>& rows, int lastCol) {
    for (const QStringList& row : rows)
        for (int c = 1; c <= lastCol; ++c)
            if (!ValidNumber(row.value(c), true, -2000, 2000)) return false;
    return true;
}

// Number of the items a section holds under prefix<n>, n above the count: left from an earlier save.
QStringList StaleKeys(const QString& file, const QString& section, const QString& prefix, int count) {
    QStringList stale;
    // The pattern is anchored and ignores case, so with count 3 the keys String4 and string10 are
    // stale while String2 is not.
    const QRegularExpression re("^" + prefix + "(\\d+)$", QRegularExpression::CaseInsensitiveOption);
    for (const QString& k : ini::Keys(file, section)) {
        const auto m = re.match(k);
        if (m.hasMatch() && m.captured(1).toLongLong() > count) stale << k;
    }
    return stale;
}

}  // namespace

frmPSet::frmPSet(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmPSet>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const QStringList tips = {"为打印进行一般设置", "设置表格内容", "设置附加信息", "自定义设置选项"};
    for (int i = 0; i < 4; ++i) {
        ui->tbsOptions->setTabToolTip(i, tips[i]);
        ui->tbsOptions->tabBar()->setTabData(i, QStringLiteral("Group%1").arg(i + 1));
    }
    ui->cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ui->cmdApply->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // The in-grid editors: a text box per grid and the alignment list, laid over a cell when used.
    QWidget* pages[3] = {ui->picOptions_1, ui->picOptions_2, ui->picOptions_3};
    // The editors are children of the tab page, not of the grid, which is why ShowCellEditor maps
    // the cell into the page's coordinates. The event filter gives them Enter, arrow and
    // focus-loss handling.
    for (int i = 0; i < 3; ++i) {
        txtEdit_[i] = new QLineEdit(pages[i]);
        txtEdit_[i]->setObjectName(QStringLiteral("txtEdit_%1").arg(i));
        txtEdit_[i]->hide();
        txtEdit_[i]->installEventFilter(this);
    }
    // Only column 4 of the column grid uses the list, so it lives on the first page.
    cboEdit_ = new QComboBox(ui->picOptions_1);
    cboEdit_->setObjectName(QStringLiteral("cboEdit"));
    cboEdit_->hide();
    cboEdit_->installEventFilter(this);

    SetupGrid(ui->MsfTable, true);
    SetupGrid(ui->msfAdd, true);
    SetupGrid(ui->msfCustom, false);
    ApplyFormat(ui->MsfTable, kH1);
    ApplyFormat(ui->msfAdd, kH2);
    ApplyFormat(ui->msfCustom, kH4);
    QTableWidget* grids[3] = {ui->MsfTable, ui->msfAdd, ui->msfCustom};
    for (int g = 0; g < 3; ++g) {
        grids[g]->installEventFilter(this);
        // The lambda passes the grid's number, 0, 1 or 2, which is the numbering GridOf and
        // mEditGrid use.
        ui::Connect(grids[g], &QTableWidget::cellDoubleClicked, this,
                    [this, g](int, int) { GridActivated(g); });
    }
    ui->txtPageX->installEventFilter(this);
    ui->txtPageY->installEventFilter(this);

    // setChecked emits no clicked, so OnCustomToggled does not run here. The disabled size list
    // matches the state it would set for a ticked box.
    ui->chkCustome->setChecked(true);
    ui->cboSize->setEnabled(false);
    ui->optAdd_0->setChecked(true);
    for (QPushButton* b : {ui->cmdOK, ui->cmdApply, ui->cmdCancel, ui->cmdAdd, ui->cmdDel}) {
        // With no default button, Enter in a box or grid does not press OK; the event filter
        // handles Enter instead.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // Ctrl+Tab reaches the dialog before any control (a grid would take it for itself): next tab, last to
    // first.
    auto* nextTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    ui::Connect(nextTab, &QShortcut::activated, this, [this] {
        const int n = ui->tbsOptions->count();
        ui->tbsOptions->setCurrentIndex((ui->tbsOptions->currentIndex() + 1) % n);
    });

    // OnCustomToggled hangs on clicked, so it runs only for the user; the label updates hang on
    // toggled and textChanged, so loading refreshes them too.
    ui::Connect(ui->chkCustome, &QCheckBox::clicked, this, &frmPSet::OnCustomToggled);
    ui::Connect(ui->optAdd_0, &QRadioButton::clicked, this, [this] { OnAddKind(0); });
    ui::Connect(ui->optAdd_1, &QRadioButton::clicked, this, [this] { OnAddKind(1); });
    ui::Connect(ui->cmdAdd, &QPushButton::clicked, this, &frmPSet::OnAdd);
    ui::Connect(ui->cmdDel, &QPushButton::clicked, this, &frmPSet::OnDel);
    ui::Connect(ui->MsfTable, &QTableWidget::itemChanged, this, [this] { ShowTableWidth(); });
    // The width label depends on paper width and height, horizontal fix, left margin, first-row X,
    // orientation, custom ticking and the size list.
    for (QLineEdit* box : {TxtPrint(0), TxtPrint(1), TxtPrint(3), TxtPrint(4), TxtTitle(3)})
        ui::Connect(box, &QLineEdit::textChanged, this, [this] { ShowTableWidth(); });
    ui::Connect(ui->optPrint_0, &QRadioButton::toggled, this, [this] { ShowTableWidth(); });
    ui::Connect(ui->chkCustome, &QCheckBox::toggled, this, [this] { ShowTableWidth(); });
    ui::Connect(ui->cboSize, &QComboBox::currentIndexChanged, this, [this] { ShowTableWidth(); });
    // The height label depends on paper size, vertical fix, top margin, rows per page, row
    // distance, first-row Y, orientation, the size list and the header-row tick.
    for (QLineEdit* box :
         {TxtPrint(0), TxtPrint(1), TxtPrint(2), TxtPrint(5), TxtPrint(6), TxtPrint(7), TxtTitle(4)})
        ui::Connect(box, &QLineEdit::textChanged, this, [this] { ShowTableHeight(); });
    for (QAbstractButton* box :
         {static_cast<QAbstractButton*>(ui->optPrint_0), static_cast<QAbstractButton*>(ui->chkCustome),
          static_cast<QAbstractButton*>(ui->chkTable_0)})
        ui::Connect(box, &QAbstractButton::toggled, this, [this] { ShowTableHeight(); });
    ui::Connect(ui->cboSize, &QComboBox::currentIndexChanged, this, [this] { ShowTableHeight(); });
    ui::Connect(ui->cmdOK, &QPushButton::clicked, this, &frmPSet::OnOK);
    ui::Connect(ui->cmdApply, &QPushButton::clicked, this, &frmPSet::OnApply);
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, &frmPSet::reject);
}

frmPSet::~frmPSet() = default;

// i must be 0 to 4; TxtPrint takes 0 to 7 and TxtTitle 0 to 4, in the same way.
QComboBox* frmPSet::FSize(int i) const {
    QComboBox* boxes[5] = {ui->cboFSize_0, ui->cboFSize_1, ui->cboFSize_2, ui->cboFSize_3, ui->cboFSize_4};
    return boxes[i];
}

QLineEdit* frmPSet::TxtPrint(int i) const {
    QLineEdit* boxes[8] = {ui->txtPrint_0, ui->txtPrint_1, ui->txtPrint_2, ui->txtPrint_3,
                           ui->txtPrint_4, ui->txtPrint_5, ui->txtPrint_6, ui->txtPrint_7};
    return boxes[i];
}

QLineEdit* frmPSet::TxtTitle(int i) const {
    // In order: title X, title Y, title text, first-row X and first-row Y.
    QLineEdit* boxes[5] = {ui->txtTitle_0, ui->txtTitle_1, ui->txtTitle_2, ui->txtTitle_3, ui->txtTitle_4};
    return boxes[i];
}

QTableWidget* frmPSet::GridOf(int editGrid) const {
    // Any number other than 0 or 1 gives the custom grid.
    return editGrid == 0 ? ui->MsfTable : editGrid == 1 ? ui->msfAdd : ui->msfCustom;
}

// The size is fixed after loading, since loading can change the grids and the labels. The dialog
// is then centred on its screen.
bool frmPSet::Prepare() {
    if (!LoadSettings(true)) return false;
    ui->tbsOptions->setCurrentIndex(0);
    adjustSize();
    setFixedSize(size());
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    return true;
}

int frmPSet::exec() {
    // A missing settings file returns Rejected without showing the dialog.
    if (!Prepare()) return QDialog::Rejected;
    return QDialog::exec();
}

// Only a first load takes the file name from gIniFile and checks it; false comes only from that
// check.
bool frmPSet::LoadSettings(bool IsFirst) {
    if (IsFirst) {
        mIniFile = gIniFile;
        if (!FileExists(mIniFile)) {
            Message(QStringLiteral("打印配置文件找不到,您不能进入[打印设置]啦!"), vbCritical | vbOKOnly,
                    QStringLiteral("提示"), this);
            return false;
        }
    }
    // The lists are filled before any group loads, because loading selects items in them.
    FillLists();
    MakeSectionNames();
    // Each group loads on its own: one that fails keeps the controls' first state and is not written back.
    const std::pair<Group, std::function<void()>> groups[] = {
        {kPaper, [this] { PaperSettings(true); }},          {kFontSize, [this] { FontSizeSettings(true); }},
        {kPrintFlag, [this] { PrintFlagSettings(true); }},  {kTitle, [this] { TitleSettings(true); }},
        {kTableFlag, [this] { TableFlagSettings(true); }},  {kColumn, [this] { ColumnSettings(true); }},
        {kAddString, [this] { AddItemSettings(true, 0); }}, {kAddLine, [this] { AddItemSettings(true, 1); }},
        {kCustom, [this] { CustomSettings(true); }},
    };
    for (const auto& [group, load] : groups) {
        try {
            // An exception from one group leaves its loaded_ entry false, so SaveSettings skips
            // that group and the file keeps its keys.
            load();
            loaded_[group] = true;
        } catch (const std::exception&) {
            loaded_[group] = false;
        }
    }
    // The added grid is filled from addRows_ only after both kinds have loaded.
    ShowAddKind(ui->optAdd_1->isChecked() ? 1 : 0);
    ShowTableHeight();
    return true;
}

void frmPSet::FillLists() {
    // The list holds 8 to 12, then 14 to 28 in steps of 2, then 36, 48 and 72; index 2 is "10".
    QStringList sizes = {"8", "9", "10", "11", "12"};
    for (int s = 14; s <= 28; s += 2) sizes << QString::number(s);
    sizes << "36"
          << "48"
          << "72";
    for (int i = 0; i < 5; ++i) {
        FSize(i)->clear();
        FSize(i)->addItems(sizes);
    }
    ui->cboFont->clear();
    ui->cboFont->addItems({"宋体", "黑体", "隶书"});
    cboEdit_->clear();
    const QStringList aligns = {"左对齐", "右对齐", "居中"};
    // Item data 0, 1 and 2 is the alignment number stored in the file; AlignText and AlignNumber
    // convert between data and text.
    for (int i = 0; i < 3; ++i) cboEdit_->addItem(aligns[i], i);
    ui->cboSize->clear();
    const QStringList papers = {"A4 210*297", "A5 148*210", "A6 105*148", "A3 297*420", "A2 420*595"};
    // Item data 1 to 5 picks the row of kListedPapers, so this list and that table must stay in
    // the same order.
    for (int i = 0; i < papers.size(); ++i) ui->cboSize->addItem(papers[i], i + 1);
    ui->cboSize->setCurrentIndex(-1);
    ui->cboPrint->clear();
    // The printer is stored as its position in this list.
    ui->cboPrint->addItems(InstalledPrinters());
    ui->cboPrint->setCurrentIndex(-1);
}

void frmPSet::MakeSectionNames() {
    const SectionNames s = ReadSectionNames(mIN_INDEX);
    mSecCommon = s.Common;
    mSecTable = s.Table;
    mSecAddString = s.AddString;
    mSecAddLine = s.AddLine;
    mSecCustom = s.Custom;
}

// A size missing from the list is inserted at its sorted place. For 13, the loop passes the five
// items 8 to 12 and stops at "14", so 13 goes in at index 5 and is selected. A size outside the
// allowed range selects index 2 instead.
void frmPSet::SelectSizeItem(const QString& Text, int Index) {
    QComboBox* box = FSize(Index);
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).trimmed() == Text.trimmed()) {
            box->setCurrentIndex(i);
            return;
        }
    }
    // A size the list does not offer (a layout may hold 7 or 13 points) joins the list in its place,
    // so that OK keeps it instead of turning it into another size.
    const int size = Text.trimmed().toInt();
    if (size < olvaster::kMinFontSize || size > olvaster::kMaxFontSize) {
        box->setCurrentIndex(2);
        return;
    }
    int at = 0;
    while (at < box->count() && box->itemText(at).trimmed().toInt() < size) ++at;
    box->insertItem(at, QString::number(size));
    box->setCurrentIndex(at);
}

void frmPSet::Put(const QString& Section, const QString& Key, const QString& Value) {
    // Put and Remove work only while SaveSettings has pending_ pointing at its changes; any other
    // call throws.
    if (!pending_) throw PrintError("no save under way");
    pending_->Write(Section, Key, Value);
}

void frmPSet::Remove(const QString& Section, const QString& Key) {
    if (!pending_) throw PrintError("no save under way");
    pending_->DeleteKey(Section, Key);
}

namespace {
// A box as the report reads it: empty or 0 is the default.
double BoxOr(const QLineEdit* box, double def) {
    // Empty or unreadable text reads as 0 and so gives the default.
    const double v = BoxNumber(box);
    return v == 0 ? def : v;
}

// Width and height, mm, of the listed paper sizes (the size list's item data 1-5).
const double kListedPapers[5][2] = {{210, 297}, {148, 210}, {105, 148}, {297, 420}, {420, 595}};
}  // namespace

// Loading fills all eight boxes. Saving writes the six boxes from the vertical fix on as typed, an
// empty box as an empty value. Width and height come from the boxes when custom is ticked,
// otherwise from the list.
void frmPSet::PaperSettings(bool IsLoad) {
    if (IsLoad) {
        for (int i = 0; i < 8; ++i) {
            double v = ReadIniNumber(mSecCommon, kPaperKeys[i], mIniFile);
            if (v == 0) v = kPaperDefaults[i];
            TxtPrint(i)->setText(Num(v));
        }
        return;
    }
    for (int i = 2; i < 8; ++i) Put(mSecCommon, kPaperKeys[i], NumberText(TxtPrint(i)));
    double w, h;
    if (ui->chkCustome->isChecked()) {
        w = BoxNumber(TxtPrint(0));
        h = BoxNumber(TxtPrint(1));
    } else {
        // Saving with nothing chosen in the list selects its first item, so A4 is written and
        // shown.
        if (ui->cboSize->currentIndex() < 0) ui->cboSize->setCurrentIndex(0);
        // Item data 2 gives row 1, so 148 by 210 is written.
        const int item = std::clamp(ui->cboSize->currentData().toInt(), 1, 5) - 1;
        w = kListedPapers[item][0];
        h = kListedPapers[item][1];
    }
    Put(mSecCommon, "PrintWidth", Num(w));
    Put(mSecCommon, "PrintHeight", Num(h));
}

void frmPSet::FontSizeSettings(bool IsLoad) {
    for (int i = 0; i < 5; ++i) {
        if (IsLoad) {
            short v = ToShort(ReadIniNumber(mSecCommon, kSizeKeys[i], mIniFile));
            // A missing or 0 size shows 11 for the header and 9 for the others.
            if (v == 0) v = i == 0 ? 11 : 9;
            SelectSizeItem(QString::number(v), i);
        } else {
            // The shown text is read as a number and rounded into 16 bits, so an inserted size
            // such as 13 is written as 13.
            Put(mSecCommon, kSizeKeys[i], QString::number(ToShort(Lead(FSize(i)->currentText()))));
        }
    }
}

void frmPSet::PrintFlagSettings(bool IsLoad) {
    QCheckBox* boxes[6] = {ui->chkPrint_0, ui->chkPrint_1, ui->chkPrint_2,
                           ui->chkPrint_3, ui->chkPrint_4, ui->chkPrint_5};
    for (int k = 0; k < 6; ++k) {
        QCheckBox* box = boxes[k];
        if (IsLoad)
            box->setCheckState(Tick(ReadIniNumber(mSecCommon, kFlagKeys[k], mIniFile)));
        else
            Put(mSecCommon, kFlagKeys[k], TickText(box));
    }
}

void frmPSet::TitleSettings(bool IsLoad) {
    // Writes "x,y", or nothing when both are 0; the page position and the first-row position use
    // this form.
    auto pos = [](QLineEdit* x, QLineEdit* y) {
        const double vx = BoxNumber(x), vy = BoxNumber(y);
        return vx == 0 && vy == 0 ? QString() : Num(vx) + "," + Num(vy);
    };
    if (IsLoad) {
        float x, y;
        QString rest;
        SplitPos(ReadIniString(mSecCommon, "Title", mIniFile), x, y, rest);
        TxtTitle(0)->setText(Num(x));
        TxtTitle(1)->setText(Num(y));
        TxtTitle(2)->setText(vb::Trim(rest));
        SplitPos(ReadIniString(mSecCommon, "FirstRowPos", mIniFile), x, y, rest);
        TxtTitle(3)->setText(Num(x));
        TxtTitle(4)->setText(Num(y));
        SplitPos(ReadIniString(mSecCommon, "PagePos", mIniFile), x, y, rest);
        ui->txtPageX->setText(Num(x));
        ui->txtPageY->setText(Num(y));
        const QString font = vb::Trim(ReadIniString(mSecCommon, "PFontName", mIniFile));
        // A font name the list lacks selects its first item.
        int f = 0;
        for (int i = 0; i < ui->cboFont->count(); ++i)
            if (ui->cboFont->itemText(i).trimmed() == font) {
                f = i;
                break;
            }
        ui->cboFont->setCurrentIndex(f);
        // Only a stored 2 selects the second orientation; the save writes 1 or 2.
        const bool landscape = ToShort(ReadIniNumber(mSecCommon, "PrintManner", mIniFile)) == 2;
        (landscape ? ui->optPrint_1 : ui->optPrint_0)->setChecked(true);
        const QString printerText = vb::Trim(ReadIniString(mSecCommon, "PrinterIndex", mIniFile));
        const short printer = ToShort(Lead(printerText));
        if (printer >= 0 && printer < ui->cboPrint->count()) ui->cboPrint->setCurrentIndex(printer);
        // When the file has no printer setting, the index shown now is kept, so saving writes a
        // printer only if the user changes it. When the file has one, -2 differs from every index,
        // so any chosen printer is written back.
        loadedPrinter_ = printerText.isEmpty() ? ui->cboPrint->currentIndex() : -2;
        return;
    }
    const QString text = vb::TrimKeyBlanks(TxtTitle(2)->text());
    Put(mSecCommon, "Title",
        text.isEmpty() ? QString()
                       : Num(BoxNumber(TxtTitle(0))) + "," + Num(BoxNumber(TxtTitle(1))) + "," + text);
    Put(mSecCommon, "FirstRowPos", pos(TxtTitle(3), TxtTitle(4)));
    Put(mSecCommon, "PagePos", pos(ui->txtPageX, ui->txtPageY));
    Put(mSecCommon, "PFontName", ui->cboFont->currentText().trimmed());
    Put(mSecCommon, "PrintManner", ui->optPrint_0->isChecked() ? QStringLiteral("1") : QStringLiteral("2"));
    // No printer chosen (none to choose, or an empty setting left as it was) keeps the setting as it was.
    const int printer = ui->cboPrint->currentIndex();
    if (printer >= 0 && printer != loadedPrinter_) Put(mSecCommon, "PrinterIndex", QString::number(printer));
}

void frmPSet::TableFlagSettings(bool IsLoad) {
    QCheckBox* boxes[3] = {ui->chkTable_0, ui->chkTable_1, ui->chkTable_2};
    for (int i = 0; i < 3; ++i) {
        if (IsLoad)
            boxes[i]->setCheckState(Tick(ReadIniNumber(mSecTable, kTableKeys[i], mIniFile)));
        else
            Put(mSecTable, kTableKeys[i], TickText(boxes[i]));
    }
}

// Returns empty text for a number the list lacks; AlignNumber returns 0 for unknown text, so an
// empty cell is saved as 0.
QString frmPSet::AlignText(int Number) const {
    for (int i = 0; i < cboEdit_->count(); ++i)
        if (cboEdit_->itemData(i).toInt() == Number) return cboEdit_->itemText(i).trimmed();
    return QString();
}

short frmPSet::AlignNumber(const QString& Text) const {
    for (int i = 0; i < cboEdit_->count(); ++i)
        if (cboEdit_->itemText(i).trimmed() == Text) return static_cast<short>(cboEdit_->itemData(i).toInt());
    return 0;
}

void frmPSet::ColumnSettings(bool IsLoad) {
    QTableWidget* t = ui->MsfTable;
    if (IsLoad) {
        t->setRowCount(0);
        loadedCols_.clear();
        // One row per column the program passes. The width comes from the file when above 0, else
        // from mIN_COLWIDTH, else 0. loadedCols_ keeps each row as first shown, for the comparison
        // made when saving.
        for (int i = 1; i <= mIN_COLS; ++i) {
            float flag, width;
            QString rest;
            SplitPos(ReadIniString(mSecTable, "Col" + QString::number(i), mIniFile), flag, width, rest);
            const int r = AppendRow(t);
            SetCell(t, r, 0, QString::number(i));
            SetCell(t, r, 1, mIN_COLHEADER.value(i - 1));
            SetCell(t, r, 2, ToShort(flag) != 0 ? kNoPrint : QString());
            const double given = i - 1 < static_cast<int>(mIN_COLWIDTH.size()) ? mIN_COLWIDTH[i - 1] : 0;
            SetCell(t, r, 3, Num(width > 0 ? width : given));
            SetCell(t, r, 4, AlignText(ToShort(Lead(rest))));
            loadedCols_.push_back(RowCells(t, r));
        }
        return;
    }
    for (int r = 0; r < t->rowCount(); ++r) {
        // A column the report does not print, left as it was loaded, keeps its key as it was: the width
        // shown for it is only the grid's, not a setting.
        if (r < static_cast<int>(loadedCols_.size()) && loadedCols_[r] == RowCells(t, r) &&
            Cell(t, r, 2).trimmed() == kNoPrint)
            continue;
        const int flag = Cell(t, r, 2).trimmed() == kNoPrint ? 1 : 0;
        const double width = Number(Cell(t, r, 3));
        const short align = AlignNumber(Cell(t, r, 4).trimmed());
        // Column 0 holds the number the row was loaded with, so row 2 goes to Col2, as "1,1200,0"
        // for a column not printed, 1200 wide, left-aligned.
        Put(mSecTable, "Col" + Num(Lead(Cell(t, r, 0))),
            QString::number(flag) + "," + Num(width) + "," + QString::number(align));
    }
}

void frmPSet::AddItemSettings(bool IsLoad, int kind) {
    const QString& section = kind == 0 ? mSecAddString : mSecAddLine;
    const QString prefix = kind == 0 ? QStringLiteral("String") : QStringLiteral("Line");
    const QString countKey = prefix + "Rows";
    std::vector<QStringList>& rows = addRows_[kind];
    if (IsLoad) {
        rows.clear();
        // A negative count reads as no items. Key names are compared in upper case, so an item
        // present under another case is still read, and an absent one reads as empty.
        const int n = std::max<int>(0, ToShort(ReadIniNumber(section, countKey, mIniFile)));
        QSet<QString> present;
        for (const QString& k : ini::Keys(mIniFile, section)) present.insert(k.toUpper());
        for (int i = 1; i <= n; ++i) {
            const QString key = prefix + QString::number(i);
            const QString value =
                present.contains(key.toUpper()) ? ReadIniString(section, key, mIniFile) : QString();
            // String rows have 5 cells and line rows 6, matching the headers' column counts.
            QStringList cells(kind == 0 ? 5 : 6);
            cells[0] = QString::number(i);
            if (kind == 0) {
                float x, y;
                QString text;
                SplitPos(value, x, y, text);
                // A string with no text leaves its coordinates blank, and a 0 coordinate shows
                // blank.
                if (!text.isEmpty()) {
                    cells[1] = x == 0 ? QString() : Num(x);
                    cells[2] = y == 0 ? QString() : Num(y);
                    cells[3] = vb::Trim(text);
                }
            } else if (!value.trimmed().isEmpty()) {
                // Each part closed by its comma, and the rest after the third.
                const QStringList parts = value.trimmed().split(QLatin1Char(','));
                // Only parts followed by a comma fill columns 1 to 3. "10,20,30,40" gives 10, 20,
                // 30 and 40, while "10,20" fills only column 1 with 10.
                for (int p = 0; p < 3 && p < parts.size() - 1; ++p) cells[1 + p] = Num(Lead(parts[p]));
                if (parts.size() >= 4) cells[4] = Num(Lead(parts.mid(3).join(QLatin1Char(','))));
            }
            rows.push_back(cells);
        }
        return;
    }
    // The whole kind, numbered by grid position: a row without text or a line without length is written
    // empty so it no longer prints, and items beyond the count are removed.
    const int r = static_cast<int>(rows.size());
    // The count is the grid's row count, and item h is row h, so deleting a row renumbers the
    // items after it.
    Put(section, countKey, QString::number(r));
    for (int h = 1; h <= r; ++h) {
        const QStringList& c = rows[h - 1];
        QString value;
        if (kind == 0) {
            const QString text = c.value(3).trimmed();
            if (!text.isEmpty()) value = Num(Number(c.value(1))) + "," + Num(Number(c.value(2))) + "," + text;
        } else {
            const double x1 = Number(c.value(1)), y1 = Number(c.value(2)), x2 = Number(c.value(3)),
                         y2 = Number(c.value(4));
            // Equal start and end points make a line of no length, which is written empty.
            if (x1 != x2 || y1 != y2) value = Num(x1) + "," + Num(y1) + "," + Num(x2) + "," + Num(y2);
        }
        Put(section, prefix + QString::number(h), value);
    }
    // Runs after the writes, against the file as it is on disk, to remove numbers above the new
    // count.
    for (const QString& k : StaleKeys(mIniFile, section, prefix, r)) Remove(section, k);
}

bool frmPSet::CustomKeysEmpty() const {
    // Anything but a list counts as no keys, as does a list holding one blank key.
    if (mIN_CUSTOM.typeId() != QMetaType::QVariantList && mIN_CUSTOM.typeId() != QMetaType::QStringList)
        return true;
    const QVariantList keys = mIN_CUSTOM.toList();
    return keys.isEmpty() || (keys.size() == 1 && vb::Text(keys.at(0)).isEmpty());
}

void frmPSet::CustomSettings(bool IsLoad) {
    QTableWidget* t = ui->msfCustom;
    if (IsLoad) {
        t->setRowCount(0);
        if (CustomKeysEmpty()) return;
        for (const QVariant& k : mIN_CUSTOM.toList()) {
            const QString key = vb::Text(k);
            float x, y;
            QString label;
            // A blank key reads nothing and shows position 0,0.
            if (!key.isEmpty())
                SplitPos(ReadIniString(mSecCustom, key, mIniFile), x, y, label);
            else
                x = y = 0;
            const int r = AppendRow(t);
            SetCell(t, r, 0, key);
            SetCell(t, r, 1, vb::Trim(label));
            SetCell(t, r, 2, Num(x));
            SetCell(t, r, 3, Num(y));
        }
        return;
    }
    // Blank keys are skipped, and keys no longer in the list are left in the file.
    if (CustomKeysEmpty()) return;
    for (int r = 0; r < t->rowCount(); ++r) {
        const QString key = Cell(t, r, 0).trimmed();
        if (key.isEmpty()) continue;
        Put(mSecCustom, key,
            Num(Number(Cell(t, r, 2))) + "," + Num(Number(Cell(t, r, 3))) + "," + Cell(t, r, 1).trimmed());
    }
}

void frmPSet::ShowAddKind(int kind) {
    // The editors are hidden first, since one may lie over a cell of the grid being rebuilt.
    HideEditors();
    addKind_ = kind;
    QTableWidget* t = ui->msfAdd;
    ApplyFormat(t, kind == 0 ? kH2 : kH3);
    for (const QStringList& cells : addRows_[kind]) {
        const int r = AppendRow(t);
        for (int c = 0; c < t->columnCount() && c < cells.size(); ++c) SetCell(t, r, c, cells[c]);
    }
    UpdateDelButton();
}

void frmPSet::KeepAddGrid() {
    // Must run before the kind changes and before a save, because edits live only in the grid
    // until then.
    std::vector<QStringList> rows;
    for (int r = 0; r < ui->msfAdd->rowCount(); ++r) rows.push_back(RowCells(ui->msfAdd, r));
    addRows_[addKind_] = rows;
}

void frmPSet::UpdateDelButton() {
    ui->cmdDel->setEnabled(ui->msfAdd->rowCount() > 0);
}

void frmPSet::OnAddKind(int kind) {
    if (kind == addKind_) return;
    // Switching kinds only changes what the grid shows; both kinds reach the file on OK or Apply.
    KeepAddGrid();
    ShowAddKind(kind);
}

void frmPSet::OnAdd() {
    QTableWidget* t = ui->msfAdd;
    int cur = t->currentRow();
    if (cur < 0) cur = t->rowCount() - 1;
    // A new row is added only when the grid is empty or the current row, or the last when none is
    // current, has text in column 3. That column is a string's text or a line's end X. Otherwise
    // the last row is reused and numbered.
    if (t->rowCount() == 0 || !Cell(t, cur, 3).trimmed().isEmpty()) AppendRow(t);
    const int last = t->rowCount() - 1;
    SetCell(t, last, 0, QString::number(last + 1));
    t->setCurrentCell(last, 1);
    UpdateDelButton();
    // Sets the grid number before EditCell, since CommitEdit and the arrow keys read it.
    mEditGrid = 1;
    EditCell(1);
}

void frmPSet::OnDel() {
    QTableWidget* t = ui->msfAdd;
    const int r = t->currentRow();
    if (t->rowCount() == 0 || r < 0) return;
    if (Message(QStringLiteral("确认要删除第%1条打印项目吗?").arg(r + 1), vbOKCancel | vbExclamation,
                QStringLiteral("警告"), this) != vbOK)
        return;
    HideEditors();
    // removeRow deletes the row's items, and the editors were hidden first, so none is left over a
    // cell that is gone.
    t->removeRow(r);
    // The rows are written by position, so their numbers follow at once.
    for (int i = 0; i < t->rowCount(); ++i) SetCell(t, i, 0, QString::number(i + 1));
    UpdateDelButton();
}

void frmPSet::OnCustomToggled() {
    const bool custom = ui->chkCustome->isChecked();
    ui->txtPrint_0->setEnabled(custom);
    ui->txtPrint_1->setEnabled(custom);
    // Width and height can be typed only for a custom paper; the list applies otherwise.
    ui->cboSize->setEnabled(!custom);
    if (custom)
        ui->txtPrint_0->setFocus();
    else
        ui->cboSize->setFocus();
}

void frmPSet::GridActivated(int editGrid) {
    mEditGrid = editGrid;
    QTableWidget* t = GridOf(editGrid);
    // The not-printed column toggles its mark instead of opening an editor.
    if (editGrid == 0 && t->currentColumn() == 2)
        ToggleNoPrint(t->currentRow());
    else
        EditCell(editGrid);
}

QSizeF frmPSet::PaperOnBoxes() const {
    const olvaster::PrintLayout def;
    // Empty or 0 boxes take the layout's defaults. A listed size, when custom is unticked and one
    // is chosen, replaces both.
    double width = BoxOr(TxtPrint(0), def.PrintWidth), height = BoxOr(TxtPrint(1), def.PrintHeight);
    if (!ui->chkCustome->isChecked() && ui->cboSize->currentIndex() >= 0) {
        const int item = std::clamp(ui->cboSize->currentData().toInt(), 1, 5) - 1;
        width = kListedPapers[item][0];
        height = kListedPapers[item][1];
    }
    // The second orientation swaps the sides, so A4 gives 297 across and 210 along.
    return ui->optPrint_0->isChecked() ? QSizeF(width, height) : QSizeF(height, width);
}

void frmPSet::ShowTableWidth() {
    QTableWidget* t = ui->MsfTable;
    double table = 0;
    for (int r = 0; r < t->rowCount(); ++r)
        if (Cell(t, r, 2).trimmed() != kNoPrint) table += std::max(0.0, Number(Cell(t, r, 3)));
    const olvaster::PrintLayout def;
    const double across = PaperOnBoxes().width();
    const double room =
        across - 2 * BoxOr(TxtPrint(4), def.LeftMargin) - BoxNumber(TxtTitle(3)) + BoxNumber(TxtPrint(3));
    const double tableMm = table / olvaster::kTwipsPerMm;
    QString text = QStringLiteral("表格宽度 %1 毫米，纸张可用宽度 %2 毫米")
                       .arg(QString::number(tableMm, 'f', 1), QString::number(room, 'f', 1));
    // Half a millimetre over the room is still shown as fitting.
    const bool over = tableMm > room + 0.5;
    if (over)
        text +=
            QStringLiteral("：超出 %1 毫米，超出的列打印不下").arg(QString::number(tableMm - room, 'f', 1));
    ui->lblTableWidth->setText(text);
    ui->lblTableWidth->setStyleSheet(over ? QStringLiteral("color: #b00000;") : QString());
}

bool frmPSet::ShowTableHeight(QString* Why) {
    const olvaster::PrintLayout def;
    const double along = PaperOnBoxes().height();
    // Counted as typed: the box takes any number until OK checks its range, more than an int holds too.
    const double rows = std::nearbyint(BoxOr(TxtPrint(6), def.RowsPerPage));
    const QString typed = QString::number(rows, 'f', 0);
    const double distance = BoxOr(TxtPrint(7), def.RowDistance);
    const int fit = olvaster::RowsOnPaper(along, BoxOr(TxtPrint(5), def.TopMargin), BoxNumber(TxtPrint(2)),
                                          BoxNumber(TxtTitle(4)), distance, ui->chkTable_0->isChecked());
    const QString figures = QStringLiteral("纸张高度 %1 毫米，行间距 %2 毫米，每页最多 %3 行")
                                .arg(QString::number(along, 'f', 1), QString::number(distance, 'f', 1))
                                .arg(fit);
    // Over when the typed rows exceed what RowsOnPaper fits. Why is filled only then, and the
    // label is drawn red.
    const bool over = rows > fit;
    // An empty box or 0 prints the default count: the user is told that this is where the figure comes from.
    const bool byDefault = BoxNumber(TxtPrint(6)) == 0;
    QString text = QStringLiteral("每页 %1 行%2，%3")
                       .arg(typed, byDefault ? QStringLiteral("（默认）") : QString(), figures);
    if (over) text += QStringLiteral("：超出 %1 行").arg(QString::number(rows - fit, 'f', 0));
    ui->lblTableHeight->setText(text);
    ui->lblTableHeight->setStyleSheet(over ? QStringLiteral("color: #b00000;") : QString());
    if (over && Why) {
        if (byDefault)
            *Why = QStringLiteral("“每页行数”为空或为 0 时按默认的 %1 行打印，超出纸张：%2。")
                       .arg(typed, figures);
        else
            *Why = QStringLiteral("“每页行数”%1 超出纸张：%2。").arg(typed, figures);
    }
    return !over;
}

void frmPSet::ToggleNoPrint(int row) {
    QTableWidget* t = ui->MsfTable;
    if (row < 0 || row >= t->rowCount()) return;
    // A cell holding the mark, blanks aside, is cleared; any other text is replaced by the mark.
    SetCell(t, row, 2, Cell(t, row, 2).trimmed() == kNoPrint ? QString() : kNoPrint);
}

void frmPSet::EditCell(int editGrid) {
    QTableWidget* t = GridOf(editGrid);
    const int row = t->currentRow(), col = t->currentColumn();
    if (t->rowCount() == 0 || row < 0 || col < 0) return;
    // The row numbers of the column and added grids, the column names and marks, and the custom
    // keys cannot be edited.
    if ((editGrid == 0 || editGrid == 1) && col == 0) return;
    mEditNumeric = false;
    if (editGrid == 0 && (col == 1 || col == 2)) return;
    if (editGrid == 2 && col == 0) return;
    mEditOldText = Cell(t, row, col).trimmed();
    if (editGrid == 0 && col == 4) {
        ShowCellEditor(t, cboEdit_);
    } else {
        ShowCellEditor(t, txtEdit_[editGrid]);
        // Only the width column is numeric; CommitEdit then writes its number in standard form.
        if (editGrid == 0 && col == 3) mEditNumeric = true;
    }
}

void frmPSet::ShowCellEditor(QTableWidget* grid, QWidget* editor) {
    QWidget* host = editor->parentWidget();
    const QRect cell = grid->visualRect(grid->model()->index(grid->currentRow(), grid->currentColumn()));
    // The cell's rectangle is in viewport coordinates and the editor's in its page's, hence the
    // mapping.
    const QPoint at = grid->viewport()->mapTo(host, cell.topLeft());
    const QString text = Cell(grid, grid->currentRow(), grid->currentColumn());
    if (auto* box = qobject_cast<QLineEdit*>(editor)) {
        box->setGeometry(at.x(), at.y(), cell.width(), cell.height());
        box->setText(text);
    } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
        list->setGeometry(at.x(), at.y(), cell.width(), list->sizeHint().height());
        // Empty or unknown text gives index -1, so the list opens with nothing chosen.
        list->setCurrentIndex(list->findText(text.trimmed()));
    } else {
        return;
    }
    editor->show();
    editor->raise();
    editor->setFocus();
    if (auto* box = qobject_cast<QLineEdit*>(editor)) box->selectAll();
}

void frmPSet::HideEditors() {
    for (QLineEdit* e : txtEdit_)
        if (e) e->hide();
    if (cboEdit_) cboEdit_->hide();
}

void frmPSet::CommitEdit() {
    // The list is visible only while a column-grid alignment cell is edited, which tells the two
    // editors apart.
    const bool list = cboEdit_->isVisible();
    QTableWidget* t = list ? ui->MsfTable : GridOf(mEditGrid);
    const QString text =
        list ? cboEdit_->currentText().trimmed() : vb::TrimKeyBlanks(txtEdit_[mEditGrid]->text());
    HideEditors();
    // Unchanged text writes nothing, so an item is never created for a cell that was only looked
    // at.
    if (text != mEditOldText) {
        // A width is written as the number it is; a text that is none stays as typed, for the save's check
        // to name the cell.
        QString value = text;
        if (mEditNumeric && !list)
            if (const std::optional<double> v = vb::DecimalNumber(text)) value = Num(*v);
        // The grid's current cell is still the edited one, since the editor took the keys while it
        // was open.
        SetCell(t, t->currentRow(), t->currentColumn(), value);
    }
    t->setFocus();
}

void frmPSet::GridKeyMove(QTableWidget* grid, int key) {
    const int rows = grid->rowCount();
    if (rows == 0) return;
    int r = grid->currentRow();
    // Moves wrap around: Down on the last of 5 rows goes to row 0, and Up on row 0 goes to the
    // last.
    if (key == Qt::Key_Down)
        r = r >= rows - 1 ? 0 : r + 1;
    else
        r = r <= 0 ? rows - 1 : r - 1;
    grid->setCurrentCell(r, std::max(0, grid->currentColumn()));
}

// Any exception is caught by the function try-block and reported through TellUnhandled, whose
// result is returned.
bool frmPSet::eventFilter(QObject* watched, QEvent* event) try {
    const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
    const bool enter = key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    for (int g = 0; g < 3; ++g) {
        if (watched == txtEdit_[g]) {
            if (enter) {
                CommitEdit();
                return true;
            }
            // Up or Down leaves the cell without committing the edit and moves the grid's current
            // row.
            if (key && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
                HideEditors();
                QTableWidget* grid = GridOf(mEditGrid);
                GridKeyMove(grid, key->key());
                grid->setFocus();
                return true;
            }
            // Losing focus drops the edit unsaved; only Enter commits.
            if (event->type() == QEvent::FocusOut) HideEditors();
            return false;
        }
        if (watched == GridOf(g) && enter) {
            GridActivated(g);
            return true;
        }
    }
    if (watched == cboEdit_) {
        if (enter) {
            CommitEdit();
            return true;
        }
        // Focus moving to the list's own popup keeps it shown.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            HideEditors();
        return false;
    }
    if (watched == ui->txtPageX || watched == ui->txtPageY) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, box, ui::Guard([box] { box->selectAll(); }));
        if (enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}

std::vector<frmPSet::Invalid> frmPSet::Validate() {
    std::vector<Invalid> bad;
    auto check = [&](QLineEdit* box, const QString& caption, bool allowEmpty, double lo, double hi,
                     bool integer = false) {
        // Disabled width and height boxes are not checked; they are checked only while custom is
        // ticked.
        if (!box->isEnabled() && (box == ui->txtPrint_0 || box == ui->txtPrint_1)) return;
        if (!ValidNumber(box->text(), allowEmpty, lo, hi, integer))
            bad.push_back({box, QStringLiteral("“%1”必须是%2。").arg(caption, RangeText(lo, hi, integer))});
    };
    if (ui->chkCustome->isChecked()) {
        check(ui->txtPrint_0, "宽度", false, kMinPaperMm, kMaxPaperMm);
        check(ui->txtPrint_1, "高度", false, kMinPaperMm, kMaxPaperMm);
    }
    check(ui->txtPrint_2, "垂直修正", true, -1000, 1000);
    check(ui->txtPrint_3, "水平修正", true, -1000, 1000);
    check(ui->txtPrint_4, "页左边距", true, 0, 1000);
    check(ui->txtPrint_5, "页上边距", true, 0, 1000);
    // Rows per page must be a whole number.
    check(ui->txtPrint_6, "每页行数", true, 0, kMaxRowsPerPage, true);
    check(ui->txtPrint_7, "行间距", true, 0, 1000);
    check(ui->txtTitle_3, "首行横坐标", true, -2000, 2000);
    check(ui->txtTitle_4, "首行纵坐标", true, -2000, 2000);
    check(ui->txtPageX, "页数横坐标", true, -2000, 2000);
    check(ui->txtPageY, "页数纵坐标", true, -2000, 2000);
    check(ui->txtTitle_0, "标题横坐标", true, -2000, 2000);
    check(ui->txtTitle_1, "标题纵坐标", true, -2000, 2000);

    auto checkGrid = [&](QTableWidget* t, const QString& page, std::initializer_list<int> cols, double lo,
                         double hi) {
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c : cols)
                if (!ValidNumber(Cell(t, r, c), true, lo, hi)) {
                    // Each grid reports only its first bad cell, which is made current so the
                    // message points at it.
                    t->setCurrentCell(r, c);
                    bad.push_back({t, QStringLiteral("%1第%2行“%3”必须是%4。")
                                          .arg(page)
                                          .arg(r + 1)
                                          .arg(t->horizontalHeaderItem(c)->text(), RangeText(lo, hi))});
                    return;
                }
    };
    checkGrid(ui->MsfTable, "表格设置", {3}, 0, kMaxColWidth);
    // Both kinds of added items; an error in the kind not shown brings that kind up.
    const int other = 1 - addKind_;
    if (!RowsValid(addRows_[other], other == 0 ? 2 : 4)) {
        // setChecked emits no clicked, so OnAddKind does not run again and keep the grid a second
        // time.
        ShowAddKind(other);
        (other == 0 ? ui->optAdd_0 : ui->optAdd_1)->setChecked(true);
    }
    if (addKind_ == 0)
        checkGrid(ui->msfAdd, "附加设置", {1, 2}, -2000, 2000);
    else
        checkGrid(ui->msfAdd, "附加设置", {1, 2, 3, 4}, -2000, 2000);
    checkGrid(ui->msfCustom, "自定义设置", {2, 3}, -2000, 2000);
    // Rows that would fall below the paper's edge are refused, with the figures.
    QString rowsWhy;
    // The paper height is checked only once every number has passed, so its figures are built from
    // valid input.
    if (bad.empty() && !ShowTableHeight(&rowsWhy)) bad.push_back({ui->txtPrint_6, rowsWhy});
    return bad;
}

bool frmPSet::SaveSettings() {
    HideEditors();
    // Hides the editors and keeps the added grid before checking, so addRows_ holds what is shown.
    KeepAddGrid();
    const std::vector<Invalid> bad = Validate();
    if (!bad.empty()) {
        QWidget* where = bad.front().where;
        // The first failure's tab is brought up, its message shown and its box or grid focused.
        for (int i = 0; i < ui->tbsOptions->count(); ++i)
            if (ui->tbsOptions->widget(i)->isAncestorOf(where)) ui->tbsOptions->setCurrentIndex(i);
        Message(bad.front().what, vbExclamation, QStringLiteral("提示"), this);
        where->setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(where)) box->selectAll();
        return false;
    }
    // One write for the whole dialog: a file that cannot be written keeps every setting as it was.
    ini::Changes changes;
    pending_ = &changes;
    try {
        // Only groups that loaded are written, so a group that failed to load keeps its keys.
        if (loaded_[kPaper]) PaperSettings(false);
        if (loaded_[kFontSize]) FontSizeSettings(false);
        if (loaded_[kPrintFlag]) PrintFlagSettings(false);
        if (loaded_[kTitle]) TitleSettings(false);
        if (loaded_[kTableFlag]) TableFlagSettings(false);
        if (loaded_[kColumn]) ColumnSettings(false);
        if (loaded_[kAddString]) AddItemSettings(false, 0);
        if (loaded_[kAddLine]) AddItemSettings(false, 1);
        if (loaded_[kCustom]) CustomSettings(false);
    } catch (const std::exception&) {
        // pending_ is cleared on every path, so Put outside a save keeps throwing.
        pending_ = nullptr;
        Message(QStringLiteral("打印配置文件无法写入,设置没有保存!") + "\n\n" + mIniFile, vbExclamation,
                QStringLiteral("提示"), this);
        return false;
    }
    pending_ = nullptr;
    // Nothing reaches the file until this single save.
    if (!ini::Save(mIniFile, changes)) {
        // The reason names the file.
        Message(ini::LastError(), vbExclamation, QStringLiteral("提示"), this);
        return false;
    }
    return true;
}

void frmPSet::OnOK() {
    // mOUT_OK is set only after a successful save; a failed save leaves the dialog open.
    if (!SaveSettings()) return;
    mOUT_OK = true;
    accept();
}

void frmPSet::OnApply() {
    // Apply saves and stays open; a failure has already been shown by SaveSettings.
    SaveSettings();
}

void frmPSet::reject() try {
    // Cancel, Escape and closing the window all arrive here and clear mOUT_OK.
    mOUT_OK = false;
    QDialog::reject();
} catch (...) {
    ui::TellUnhandled();
}
