#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>

#include <vector>

#include "platform/Notification.h"
#include "platform/ReportColumn.h"

class CDialog;

// The rows of an owner-data list: only a count; every cell's text is asked of
// the owning dialog (LVN_GETDISPINFO) when the view paints it.
class OwnerDataModel : public QAbstractTableModel {
public:
    explicit OwnerDataModel(QObject* parent);

    void SetOwner(CDialog* owner, int id);
    void SetItemCount(int count);
    void AddColumn(const QString& header, ColumnAlignment alignment);
    void RefreshRows(int first, int last);
    // Images cells may show; a model with images also asks which rows are marked.
    void SetImages(std::vector<QPixmap> images);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Column {
        QString header;
        Qt::Alignment alignment;
    };

    // The owner's answer for one cell.
    DispInfo Ask(const QModelIndex& index) const;

    CDialog* owner_ = nullptr;
    int id_ = 0;
    int count_ = 0;
    std::vector<Column> columns_;
    std::vector<QPixmap> images_;
};

// A header that shows each column's image to the right of its text.
class MarkerHeaderView : public QHeaderView {
public:
    explicit MarkerHeaderView(QWidget* parent);

    void SetImages(std::vector<QPixmap> images);
    bool HasImages() const { return !images_.empty(); }
    void SetSectionImage(int section, int image);
    int SectionImage(int section) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    std::vector<QPixmap> images_;
    std::vector<int> sectionImages_;
};

// A report-style list view over an OwnerDataModel: several rows may be
// selected, the current row is the selection mark, and mouse clicks (not
// keyboard moves) raise the click notifications.
class ReportListView : public QTableView {
    Q_OBJECT

public:
    explicit ReportListView(QWidget* parent = nullptr);

    void ConnectTo(CDialog& owner, int id);
    OwnerDataModel& Model() { return *model_; }
    MarkerHeaderView& Header() { return *header_; }

    // Rows come into view by vertical scrolling only, as in a report view:
    // the columns stay where the user scrolled them.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Notify(Notification code, int row, QPoint screenPosition);

    OwnerDataModel* model_;
    MarkerHeaderView* header_;
    CDialog* owner_ = nullptr;
    int id_ = 0;
};
