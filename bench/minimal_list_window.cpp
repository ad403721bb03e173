// The yardstick for the launch with the full list: a plain Qt window of the app's size with a
// list view of every infinitive and its English translation, read from the same verbs.db in
// French order, that quits once its first frame has been painted, as the app does when asked to
// for a launch measurement. Fonts, the database and the rows are paid here as in the app.
#include "FirstFrameWindow.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QVBoxLayout>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace {
class Verbs : public QAbstractListModel {
public:
    explicit Verbs(const char* path) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT french, english FROM verb ORDER BY simplified_french", -1,
                                   &statement, nullptr) == SQLITE_OK) {
                while (sqlite3_step(statement) == SQLITE_ROW)
                    rows_.emplace_back(text(statement, 0), text(statement, 1));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
    }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || index.row() < 0 || std::size_t(index.row()) >= rows_.size())
            return {};
        const auto& [french, english] = rows_[std::size_t(index.row())];
        return QString::fromStdString(french + "\n" + english);
    }

private:
    static std::string text(sqlite3_stmt* statement, int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return value ? value : "";
    }
    std::vector<std::pair<std::string, std::string>> rows_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstFrameWindow window;
    Verbs verbs(FV_VERBS_DB);
    auto* list = new QListView(&window);
    list->setUniformItemSizes(true);
    list->setModel(&verbs);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
