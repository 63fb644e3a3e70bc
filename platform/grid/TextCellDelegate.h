#pragma once

#include <QStyledItemDelegate>

#include <memory>

class LatinGlyphs;

// Paints the cells of the data grids exactly as the standard delegate does, but lays each
// text out once: the style measures a cell's text, lays it out again to see whether it
// must be elided, and a third time to draw it, which makes text the bulk of repainting a
// grid. The style still draws the cell's background and selection; the text is drawn here
// with the style's own placement, eliding and colours, from the layout made to place it
// (a second one only for the elided part). A text of one line of Latin letters that fits
// its cell is drawn from glyphs looked up by character, without a layout. A cell with an
// icon or check box, the focused cell, and grids under a style sheet go the standard way.
class TextCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TextCellDelegate(QObject *parent = nullptr);
    ~TextCellDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool drawPlainLine(QPainter *painter, const QStyleOptionViewItem &cell, const QRect &textRect) const;
    void drawLaidOut(QPainter *painter, const QStyleOptionViewItem &cell, const QRect &textRect) const;

    mutable std::unique_ptr<LatinGlyphs> m_glyphs; // of the last font painted with
};
