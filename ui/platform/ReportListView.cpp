/*
 * Shows a table whose cell contents live with the owning dialog: the model stores only the row
 * count, columns and images, and asks the dialog for a cell each time Qt needs it. Mouse,
 * selection and header events travel the other way, as notifications sent through Dispatch with
 * the control id. ConnectTo supplies the owner for both directions; before it, cells are blank and
 * events go nowhere. The header draws an optional image beside a column's text.
 */
#include "platform/ReportListView.h"

#include <QColor>

#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "platform/AnsiCodec.h"
#include "platform/Dialog.h"

OwnerDataModel::OwnerDataModel(QObject* parent) : QAbstractTableModel(parent) {}

void OwnerDataModel::SetOwner(CDialog* owner, int id) {
    owner_ = owner;
    id_ = id;
}

// Grows or shrinks at the end only: from 5 to 8 inserts rows 5 to 7, from 5 to 2 removes rows 2 to
// 4. count_ must change between the begin and end calls, where Qt expects the old and then the new
// size. An equal count signals nothing, so changed contents need RefreshRows or a repaint.
void OwnerDataModel::SetItemCount(int count) {
    count = std::max(count, 0);
    if (count > count_) {
        beginInsertRows(QModelIndex(), count_, count - 1);
        count_ = count;
        endInsertRows();
    } else if (count < count_) {
        beginRemoveRows(QModelIndex(), count, count_ - 1);
        count_ = count;
        endRemoveRows();
    }
}

void OwnerDataModel::AddColumn(const QString& header, ColumnAlignment alignment) {
    const int column = static_cast<int>(columns_.size());
    beginInsertColumns(QModelIndex(), column, column);
    const Qt::Alignment horizontal = alignment == ColumnAlignment::Right    ? Qt::AlignRight
                                     : alignment == ColumnAlignment::Center ? Qt::AlignHCenter
                                                                            : Qt::AlignLeft;
    columns_.push_back({header, horizontal | Qt::AlignVCenter});
    endInsertColumns();
}

void OwnerDataModel::RefreshRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, count_ - 1);
    // With 10 rows, -3 to 40 becomes 0 to 9, and 12 to 15 becomes 12 to 9, which is skipped.
    // Without columns there is no cell to name in the signal.
    if (first <= last && !columns_.empty()) {
        emit dataChanged(index(first, 0), index(last, static_cast<int>(columns_.size()) - 1),
                         {Qt::DisplayRole});
    }
}

int OwnerDataModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

int OwnerDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

void OwnerDataModel::SetImages(std::vector<QPixmap> images) {
    images_ = std::move(images);
    if (count_ > 0) {
        RefreshRows(0, count_ - 1);
    }
}

// The request is a local that the handler fills through the pointer, so it has to be filled before
// Dispatch returns. Its defaults, empty text and image -1, stand when nothing answers. data checks
// owner_ before calling.
DispInfo OwnerDataModel::Ask(const QModelIndex& index) const {
    DispInfo request;
    request.item = index.row();
    request.subItem = index.column();
    NotifyInfo info;
    info.item = index.row();
    info.subItem = index.column();
    info.dispInfo = &request;
    owner_->Dispatch(Notification::ListGetDispInfo, id_, info);
    return request;
}

QVariant OwnerDataModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= static_cast<int>(columns_.size())) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(columns_[index.column()].alignment);
    }
    if (owner_ == nullptr) {
        return {};
    }
    // Images and marks are asked for only in a list that has images, so a
    // plain list pays one request a cell.
    if (role == Qt::DecorationRole && !images_.empty()) {
        const int image = Ask(index).image;
        return image >= 0 && image < static_cast<int>(images_.size()) ? QVariant(images_[image])
                                                                      : QVariant();
    }
    if (role == Qt::BackgroundRole && !images_.empty()) {
        return Ask(index).marked ? QVariant(QColor(255, 224, 224)) : QVariant();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const DispInfo request = Ask(index);
    // The cell holds what fits its buffer, the terminating NUL included.
    const std::size_t fits = request.textMax > 0 ? request.textMax - 1 : 0;
    std::string_view text = request.text;
    // The shortest limit wins: textMax 5 cuts "abcdefg" to "abcd", and a NUL ends the text
    // earlier. If no NUL is found, find gives npos, the largest value, which leaves the other two
    // to decide.
    text = text.substr(0, std::min({text.size(), fits, text.find('\0')}));
    return FromAnsi(text);
}

QVariant OwnerDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(columns_.size())) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return columns_[section].header;
    }
    if (role == Qt::TextAlignmentRole) {
        // A header is aligned as its column, as on Win32.
        return QVariant::fromValue(columns_[section].alignment);
    }
    return {};
}

MarkerHeaderView::MarkerHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
}

void MarkerHeaderView::SetImages(std::vector<QPixmap> images) {
    images_ = std::move(images);
    viewport()->update();
}

void MarkerHeaderView::SetSectionImage(int section, int image) {
    if (section < 0) {
        return;
    }
    if (static_cast<std::size_t>(section) >= sectionImages_.size()) {
        sectionImages_.resize(static_cast<std::size_t>(section) + 1, -1);
    }
    sectionImages_[static_cast<std::size_t>(section)] = image;
    viewport()->update();
}

int MarkerHeaderView::SectionImage(int section) const {
    return section >= 0 && static_cast<std::size_t>(section) < sectionImages_.size()
               ? sectionImages_[static_cast<std::size_t>(section)]
               : -1;
}

void MarkerHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const int image = SectionImage(logicalIndex);
    const bool hasImage = image >= 0 && static_cast<std::size_t>(image) < images_.size();
    // The base class paints first, since its background would cover the image; save and restore
    // keep its painter changes out of the drawing below.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (hasImage) {
        const QPixmap& pixmap = images_[static_cast<std::size_t>(image)];
        const QFontMetrics metrics(font());
        const QString text = model()->headerData(logicalIndex, Qt::Horizontal).toString();
        const auto alignment = model()
                                   ->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole)
                                   .value<Qt::Alignment>();
        // In a section from x 0 to 99 with text 30 wide and an image 10 wide, left alignment puts
        // the text at 4 and the image at 38, centring at 34 and 68, right alignment at 65 and 51.
        // The clamps keep the image 4 pixels from the edge it moves towards, over the text if need
        // be.
        const int width = metrics.horizontalAdvance(text);
        const int textLeft = (alignment & Qt::AlignRight) != 0     ? rect.right() - 4 - width
                             : (alignment & Qt::AlignHCenter) != 0 ? rect.center().x() - width / 2
                                                                   : rect.left() + 4;
        // Beside the text, on the side the text leaves free.
        const int x = (alignment & Qt::AlignRight) != 0
                          ? std::max(rect.left() + 4, textLeft - pixmap.width() - 4)
                          : std::min(textLeft + width + 4, rect.right() - pixmap.width() - 4);
        painter->drawPixmap(x, rect.top() + (rect.height() - pixmap.height()) / 2, pixmap);
    }
}

ReportListView::ReportListView(QWidget* parent)
    : QTableView(parent), model_(new OwnerDataModel(this)), header_(new MarkerHeaderView(this)) {
    // Comes before ConnectTo can run, since setModel creates the selection model whose signal is
    // connected there. A later setModel would bring a new one, without that connection.
    setModel(model_);
    setHorizontalHeader(header_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    setWordWrap(false);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One tab stop: Tab leaves the list instead of moving its current row.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows as high as a line of text and a small icon, as in a report view.
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height(), 16) + 4);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setStretchLastSection(false);
}

// Call once per view: a second call would add to the connections made here, and each header click
// or selection change would be dispatched twice.
void ReportListView::ConnectTo(CDialog& owner, int id) {
    owner_ = &owner;
    id_ = id;
    model_->SetOwner(&owner, id);
    connect(header_, &QHeaderView::sectionClicked, this, [this](int section) {
        NotifyInfo info;
        info.item = section;
        owner_->Dispatch(Notification::HeaderItemClick, id_, info);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // One signal can cover many rows, so item stays -1 and the handler has to read the
        // selection.
        NotifyInfo info;
        owner_->Dispatch(Notification::ListItemChanged, id_, info);
    });
}

void ReportListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The base class also scrolls sideways to bring the index's column into view; the saved value
    // undoes that.
    const int left = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(left);
}

void ReportListView::focusInEvent(QFocusEvent* event) {
    // Focus alone makes no row current: the selection mark comes from clicks
    // and from the dialog only.
    const bool hadCurrent = selectionModel()->currentIndex().isValid();
    QTableView::focusInEvent(event);
    // QTableView makes a first cell current when focus arrives and none was; that is undone here.
    // A click is left out, because the row clicked becomes current by itself.
    if (!hadCurrent && event->reason() != Qt::MouseFocusReason) {
        selectionModel()->clearCurrentIndex();
    }
}

void ReportListView::Notify(Notification code, int row, QPoint screenPosition) {
    if (owner_ == nullptr) {
        return;
    }
    NotifyInfo info;
    info.item = row;
    info.screenPosition = screenPosition;
    owner_->Dispatch(code, id_, info);
}

void ReportListView::mouseReleaseEvent(QMouseEvent* event) {
    // Runs first so that the selection is up to date when the dialog is told. A release below the
    // last row gives row -1, the value for no item.
    QTableView::mouseReleaseEvent(event);
    const int row = indexAt(event->position().toPoint()).row();
    const QPoint screen = event->globalPosition().toPoint();
    if (event->button() == Qt::LeftButton) {
        Notify(Notification::ListClick, row, screen);
    } else if (event->button() == Qt::RightButton) {
        Notify(Notification::ListRightClick, row, screen);
    }
}

void ReportListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends a release before and after the double click, so the dialog normally gets ListClick,
    // ListDoubleClick, then ListClick again.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        Notify(Notification::ListDoubleClick, indexAt(event->position().toPoint()).row(),
               event->globalPosition().toPoint());
    }
}
