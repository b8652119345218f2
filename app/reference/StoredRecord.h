#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/clsRecord.h"
#include "core/mdlConst.h"

class QComboBox;
class QLabel;
class QWidget;

// What every editor and list tells the user when the record it read was changed or deleted since, by
// another workstation or by this one: one set of words for all of them.
namespace stored {

// "该记录已被删除，请刷新。"
QString GoneText();
// A rejected swipe re-filed or deleted since the list read it.
QString RefiledOrGoneText();
// The read of a record for an editor failed: gone (DB_SELEMPTY), or the database's error told as the failed
// read it is ("读取数据未成功！" and the reason, another workstation's lock too). Tells the user.
void TellUnread(eDB_RESULT result, const QString& err, const QString& title);
// The record read for an editor holds values it cannot take (reason names them, with their columns): the
// editor opens without them and the user is told to enter them again before saving.
void TellUnreadFields(const QString& reason, const QString& title);
// A calculated record (a day or month) holds values its editor cannot take: told, and the editor does
// not open; the record is corrected by calculating it again, or deleted.
void TellUncalculable(const QString& reason, const QString& title);
// A record whose key (caption, as stored: key) cannot be read, for the reason given: it is not opened
// (an editor would read or write the record its emptied key names); it can be deleted. Tells the user.
void TellUnreadKey(const QString& caption, const QString& key, const QString& reason, const QString& title);
// A write refused because the stored record is no longer as read. Returns true when the result was such a
// refusal (the user was told); reload is set when the user asked to read the record again (only offered
// when it was changed, not deleted).
bool TellRefused(eDB_RESULT result, const QString& title, bool& reload);

// "姓  名:" gives "姓名".
QString CaptionOf(const QLabel* label);

// "<caption>超过<width>个字符，不能保存。请输入不超过<width>个字符的<caption>！"
QString TooLongText(const QString& caption, int width);

// What an editor shows of the stored record it opened for a modify, column by column, and so what its save
// may write: a column whose controls still stand as they were opened is written back exactly as it was read
// (clsRecord::KeepAsStored), and so is every column the editor shows in no control. A value the editor
// cannot show (a text its box trims or its list lacks, a value its record could not read) or a text longer
// than its column is told once on opening and kept as stored until the user changes its control.
class Shown {
public:
    struct Field {
        QString column;
        QString caption;
        std::vector<QWidget*> controls;  // their states together give the column
        std::function<QString()> state;  // or this (a board cell), when not empty
        QWidget* box = nullptr;          // a text box whose text is the stored text, compared on opening
        int width = 0;                   // the width the record keeps of that text; 0 for none
        QComboBox* choice = nullptr;     // a list of entries standing for stored numbers (Choice)
    };
    // A text column shown in box (a line box or an editable list), kept by the record to width characters.
    static Field Text(const char* column, const QLabel* label, QWidget* box, int width = 0);
    static Field Text(const char* column, const QString& caption, QWidget* box, int width = 0);
    // A column given by the states of controls (a number box, a check box, an hour and a minute box).
    static Field Of(const QString& column, std::initializer_list<QWidget*> controls);
    static Field Of(const char* column, std::initializer_list<QWidget*> controls) {
        return Of(QString::fromLatin1(column), controls);
    }
    // A number column shown as an entry of list (a port, a speed): a stored value the list offers no entry
    // for is told on opening.
    static Field Choice(const char* column, const QLabel* label, QComboBox* list);
    // A column given by what state returns (a board's cell, named to the user by caption).
    static Field State(const QString& column, std::function<QString()> state, const QString& caption = {});

    // After the controls are filled from row (the row the record read): a text box that could not take its
    // stored text whole (a box shorter than the text) takes it, the box or list of a column the record could
    // not read (unreadColumns) is emptied, and what each control shows is remembered. Why columns could not
    // be read (the record's RowError), texts not shown as stored and texts longer than their columns are told
    // in one message under title.
    void Open(const clsRecord::StoredRow& row, std::vector<Field> fields, const QString& title,
              const QString& unreadWhy = {}, const QStringList& unreadColumns = {});
    // After a save: the row as written, and the controls as they stand, are what the next save compares.
    void Rebase(const clsRecord::StoredRow& row);
    void Close() {
        row_ = {};
        fields_.clear();
    }
    bool Armed() const { return row_.Armed(); }
    // Whether the save writes column back as read (its controls stand as opened).
    bool Keeps(const QString& column) const;
    // The columns the save writes back as read: those of no field, and those whose controls are unchanged.
    QStringList Kept() const;
    // A changed text longer than its column: told, its box takes the focus; true then (the save stops).
    bool TooLongRefused() const;

    // The record refuses a text given longer than its column (clsRecord::TooLong): told naming the control
    // of fields that gave it (its caption, else its label, else the column) and the column's width, and the
    // control takes the focus. True then: the save stops before anything is written. Every editor asks it
    // just before its write, new records and modified ones alike.
    static bool TooLongRefused(clsRecord& record, const std::vector<Field>& fields);

private:
    QString StateOf(const Field& f) const;
    QVariant StoredOf(const QString& column) const;
    clsRecord::StoredRow row_;
    std::vector<Field> fields_;
    QStringList opened_;  // each field's state as opened
};

}  // namespace stored
