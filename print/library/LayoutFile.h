#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ini {
class Snapshot;
}

namespace olvaster {

class GridSource;

// One millimetre of a layout in twips.
constexpr double kTwipsPerMm = 56.7;

// The settings-file routines of the library (profile strings of the layout file).
// ReadIniString: the stored text cut to 255 bytes (system code page), empty when missing.
QString ReadIniString(const QString& Section, const QString& Key, const QString& File);
// ReadIniNumber: the leading number of the stored text; 0 when missing, empty or not a number.
double ReadIniNumber(const QString& Section, const QString& Key, const QString& File);
// Returns false when the file cannot be written.
bool WriteIniString(const QString& Section, const QString& Key, const QString& Value, const QString& File);
bool FileExists(const QString& Path);

// The settings file read once, with the unsaved sections below: a layout and a report read their keys from
// it (each read by file name reads the whole file again, slow when the file holds a very long line).
ini::Snapshot ReadSettings(const QString& File);
QString ReadIniString(const QString& Section, const QString& Key, const ini::Snapshot& Settings);
double ReadIniNumber(const QString& Section, const QString& Key, const ini::Snapshot& Settings);
QStringList ReadIniKeys(const QString& Section, const ini::Snapshot& Settings);

// Layout sections File could not take (section → keys): the reads above see them where File lacks them, for
// the rest of the program's run, so a printout keeps its layout when the settings file cannot be written.
void KeepUnsavedSections(const QString& File,
                         const QList<QPair<QString, QList<QPair<QString, QString>>>>& Sections);

// Splits "x,y" and "x,y,text": X before the first comma, Y between the first and the second, Rest
// everything after the second (untrimmed). Without any comma Rest is the trimmed text.
void SplitPos(const QString& Text, float& X, float& Y, QString& Rest);
// A line value "x1,y1,x2,y2"; anything after a further comma is ignored.
void SplitLine(const QString& Text, float& X1, float& Y1, float& X2, float& Y2);

struct SectionNames {
    QString Common, Table, AddString, AddLine, Custom, List;
};
SectionNames ReadSectionNames(int ModeIndex);

// The engine's values of one layout, named after their keys, with the defaults applied.
struct PrintLayout {
    float PrintWidth = 210;
    float PrintHeight = 297;
    float HFix = 0;
    float VFix = 0;
    float LeftMargin = 4;
    float TopMargin = 8;
    float RowDistance = 6;
    short PrintManner = 0;
    short RowsPerPage = 42;
    short HeaderSize = 11;
    short BodySize = 9;
    short FooterSize = 9;
    short AddSize = 9;
    short CustomSize = 9;
    bool PrintName = false;
    bool PrintAddress = false;
    bool PrintDate = false;
    bool PrintUnderLine = false;
    bool PrintPage = false;
    bool IsCustom = false;
    bool PrintColHeader = false;
    bool PrintTableLine = false;
    bool PrintLeaveLine = false;
    QString PFontName = QStringLiteral("宋体");
    QString TitleSpec;
    float FirstRowX = 0;
    float FirstRowY = 0;
    float PageX = 0;
    float PageY = 0;
    // The stored printer position as text (empty: none chosen); the engine only uses it to pick the printer.
    QString PrinterIndex;
    // Column tables, one element per grid column (one element for a custom-items-only report).
    std::vector<bool> ColPrinted{true};
    std::vector<float> ColWidths{0};
    std::vector<short> ColAlign{0};
    int TableWidth = 0;  // twips, the printed columns
};

// Value limits the report needs to stay drawable; a stored value outside them is clamped.
constexpr int kMinRowsPerPage = 1;
constexpr int kMaxRowsPerPage = 32767;
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 720;
constexpr float kMinPaperMm = 1;
constexpr float kMaxPaperMm = 1500;
constexpr double kMaxColWidth = 1000000;

// Reads one layout. Grid is the report grid (for the column tables); nullptr or OnlyCustom leaves
// the column tables with their single element.
PrintLayout ReadLayout(const QString& File, const SectionNames& Sections, const GridSource* Grid,
                       bool OnlyCustom);
PrintLayout ReadLayout(const ini::Snapshot& File, const SectionNames& Sections, const GridSource* Grid,
                       bool OnlyCustom);

// How many data rows a page holds above the paper's bottom edge less the top margin (the width check
// takes the left margin off both sides alike): the table starts at the first row's place, the header row
// (when printed) and each data row take one row distance, and the last row's rule lies one row distance
// below its text. Heights in mm, the paper as printed (turned for landscape). At least 0.
int RowsOnPaper(double PaperHeight, double TopMargin, double VFix, double FirstRowY, double RowDistance,
                bool ColHeader);
// RowsOnPaper of a layout.
int RowsThatFit(const PrintLayout& Layout);

// The header captions of the printed columns that end beyond the printable width (the paper less the
// left margin on both sides), left to right.
QStringList CutColumns(const PrintLayout& Layout, const GridSource* Grid);

}  // namespace olvaster
