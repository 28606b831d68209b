#pragma once
// A grid shown in a window on the offscreen screen, with a text box beside it to take the focus, filled from rows
// of texts; helpers click, press keys and move the pointer over its cells the way a user does.
#include "attributes/CellGrid.h"
#include "attributes/CopiedCells.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

class GridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        grid = new CellGrid(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(grid);
        layout->addWidget(other);
        window->resize(900, 560);
        CopiedCells().clear();
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        window.reset();
        CopiedCells().clear();
    }

    // A sheet of `cols` columns holding `rows` (row 1 first), shown.
    void fill(int cols, const QList<QStringList>& rows, int extraRows = 0)
    {
        grid->setMaxCols(cols);
        grid->setMaxRows(int(rows.size()) + extraRows);
        for (int r = 0; r < rows.size(); ++r)
            grid->cells()->setRowTexts(r + 1, 1, rows[r]);
        show();
    }
    void show()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The centre of a cell in viewport coordinates.
    QPoint centre(int col, int row) const
    {
        return grid->viewport()->mapFrom(grid, grid->cellRect(col, row).center());
    }
    void click(int col, int row, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, centre(col, row));
    }
    void key(int k, Qt::KeyboardModifiers mods = {})
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, Qt::Key(k), mods);
    }
    // Clicks the row header of `row` or the column header of `col`.
    void clickRowHeader(int row)
    {
        QHeaderView* v = grid->verticalHeader();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                          QPoint(v->width() / 2, v->sectionViewportPosition(row - 1) + v->sectionSize(row - 1) / 2));
    }
    void clickColumnHeader(int col)
    {
        QHeaderView* h = grid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(col - 1) + h->sectionSize(col - 1) / 2, h->height() / 2));
    }
    static QString clipboardText() { return QApplication::clipboard()->text(); }

    std::unique_ptr<QWidget> window;
    CellGrid* grid = nullptr;   // in the window
    QLineEdit* other = nullptr; // in the window, below the grid
};
