#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ado/Connection.h"
#include "ado/JetSql.h"
#include "ado/Recordset.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestFolder.h"
#include "support/Widgets.h"
#include "ui/Controls.h"

// Each test: a fresh database on gConn with a few shifts, departments, rotation codes and employees; the
// globals the roster forms read; message boxes recorded.
class RosterTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ResetGlobals();
        gConn = std::make_shared<ado::Connection>();
        gConn->Open(folder->DbPath(), testsupport::TestDbKey());
        gRestName = QStringLiteral("公休");
        gDoubleCrLf = QStringLiteral("\r\n\r\n");
        for (const char* shift : {"早班", "中班", "夜班"})
            Exec(QStringLiteral("insert into T_Shift(F_Name) values('%1')").arg(QString::fromUtf8(shift)));
        Exec(QStringLiteral("insert into T_Dept(F_ID,F_Name) values(1,'生产部')"));
        Exec(QStringLiteral("insert into T_Dept(F_ID,F_Name) values(2,'财务部')"));
        Exec(QStringLiteral("insert into T_RostCode(F_ID,F_Name) values(7,'甲组')"));
        Exec(QStringLiteral("insert into T_RostCode(F_ID,F_Name) values(8,'乙组')"));
        AddEmployee(QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("生产部"));
        AddEmployee(QStringLiteral("E02"), QStringLiteral("李四"), QStringLiteral("生产部"));
        AddEmployee(QStringLiteral("E03"), QStringLiteral("王五"), QStringLiteral("财务部"));
    }
    void TearDown() override {
        ResetGlobals();
        DbTest::TearDown();
    }

    void Exec(const QString& sql) { gConn->Execute(sql); }
    void AddEmployee(const QString& id, const QString& name, const QString& dept,
                     const QString& shift = QString()) {
        Exec(QStringLiteral("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_Shift) values(%1,%2,%3,%4)")
                 .arg(ado::Quote(id), ado::Quote(name), ado::Quote(dept), ado::Quote(shift)));
    }
    QStringList Rows(const QString& sql) { return testsupport::QueryRows(*gConn, sql); }

    // The shift texts of cells 0..count-1 of a board frame.
    static QStringList Shifts(QWidget* frame, int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << testsupport::requireChild<QLabel>(frame, QStringLiteral("lblShift_%1").arg(i))->text();
        return out;
    }
    static int CellCount(QWidget* frame) {
        int n = 0;
        while (frame->findChild<QLabel*>(QStringLiteral("imgPlan_%1").arg(n))) ++n;
        return n;
    }
    // The weekday column of a cell from its picture's position.
    static int Column(QWidget* frame, int cell) {
        auto* img = testsupport::requireChild<QLabel>(frame, QStringLiteral("imgPlan_%1").arg(cell));
        const int step = ui::TwipsToPixels(720 + 60);
        return (img->x() - ui::TwipsToPixels(135)) / step;
    }
    // The entry of `text` as stored: a shift list keeps it as the entry's data (its text quotes a name with
    // blanks at its ends); other lists show it as their text.
    static void Choose(QComboBox* list, const QString& text) {
        int i = list->findData(text);
        if (i < 0) i = list->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        list->setCurrentIndex(i);
        emit list->activated(i);
    }

    testsupport::MsgBoxRecorder boxes;
};

// RosterTest with a second workstation B on its own connection to the same database.
class RosterTwoStationsTest : public RosterTest {
protected:
    void SetUp() override {
        RosterTest::SetUp();
        b.Open(folder->DbPath(), testsupport::TestDbKey());
    }
    void TearDown() override {
        b.Close();
        RosterTest::TearDown();
    }
    QStringList RowsOfB(const QString& sql) { return testsupport::QueryRows(b, sql); }

    ado::Connection b;
};
