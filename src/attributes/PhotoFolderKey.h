#pragma once
// "フォルダ名自動入力設定": binds photo attributes to folder levels (the album's SetFolder) and the switch that lets a
// move overwrite attributes that hold a value. "設定" stores the choice in the album and saves the album settings
// at once; "閉じる" leaves the album as it was unless "設定" ran. The rules are FolderKeyRules.
#include "album/Album.h"

#include <QDialog>

#include <functional>
#include <memory>

class CellGrid;
class QCheckBox;
class QLabel;
class QPushButton;

class PhotoFolderKey : public QDialog {
    Q_OBJECT
public:
    // `current` are the album's settings, `photoAttributes` its photo attributes. `store` gives the chosen
    // settings to the album and saves the album settings file silently; false when that failed.
    using Store = std::function<bool(const std::shared_ptr<SetFolder>& settings)>;
    PhotoFolderKey(const std::shared_ptr<SetFolder>& current, const PropertyListPtr& photoAttributes, Store store,
                   QWidget* parent = nullptr);

    // "設定".
    void cmd_Set_Click();
    // The level choice of a row (1-based): refused with a message and emptied when another row holds it.
    void levelChosen(int row);

    QLabel* Label1 = nullptr;
    CellGrid* sprList = nullptr;
    QCheckBox* chk_SetFolderMove = nullptr;
    QPushButton* cmd_Set = nullptr;
    QPushButton* cmd_Close = nullptr;

private:
    QStringList levelTexts() const;

    Store m_store;
    std::shared_ptr<SetFolder> m_settings;
    bool m_filling = false;
};
