#include "skin/item_view_parts.h"

#include <QAccessible>
#include <QDialog>
#include <QListWidget>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace halcyrix::test {
namespace {

// What a screen reader would be told of an event from `widget`: nothing
// when the event is dropped.
bool Announced(QWidget* widget)
{
    QAccessible::State disabled;
    disabled.disabled = true;
    QAccessibleStateChangeEvent event(widget, disabled);
    return event.accessibleInterface() != nullptr;
}

std::unique_ptr<QAbstractItemView> ListOf30(bool tree, QWidget& parent)
{
    if (tree) {
        auto view = std::make_unique<QTreeWidget>(&parent);
        for (int i = 0; i < 30; ++i)
            view->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i)}));  // owned by the view
        return view;
    }
    auto view = std::make_unique<QListWidget>(&parent);
    for (int i = 0; i < 30; ++i)
        view->addItem(QString::number(i));
    return view;
}

class ItemViewPartsTest : public testing::TestWithParam<bool> {};

// A list disabled or scrolled announces its inner widgets, which its own
// accessible children (its items) leave out: a screen reader asking where
// they lie got no answer, and Qt warned of it each time.
TEST_P(ItemViewPartsTest, AViewsInnerWidgetsAreNotAnnouncedButTheViewAndItsItemsAre)
{
    KeepItemViewPartsUnannounced();
    QDialog dialog;
    const auto view = ListOf30(GetParam(), dialog);
    view->setGeometry(0, 0, 120, 80);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dialog.show();

    EXPECT_FALSE(Announced(view->viewport()));
    EXPECT_FALSE(Announced(view->verticalScrollBar()));
    EXPECT_FALSE(Announced(view->verticalScrollBar()->parentWidget())) << "the scroll bar's holder";
    EXPECT_FALSE(Announced(view->horizontalScrollBar()));

    ASSERT_TRUE(Announced(view.get()));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_GT(list->childCount(), 0);
    QAccessibleInterface* item = list->child(list->childCount() - 1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(list->indexOfChild(item), list->childCount() - 1);
    EXPECT_EQ(item->parent(), list);
    EXPECT_TRUE(Announced(&dialog));
}

INSTANTIATE_TEST_SUITE_P(ListAndTree, ItemViewPartsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "Tree" : "List"; });

} // namespace
} // namespace halcyrix::test
