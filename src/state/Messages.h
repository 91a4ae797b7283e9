/*
 * Japanese message texts for the start-up and shutdown prompts. They cover starting with the
 * default connection setup, failing to write the init file, restarting after a connection change,
 * the quit question and its title, which changes wait for the next start, and a failed link.
 */
#pragma once
// Texts of the messages shown during start-up and shutdown.

#include <QString>

namespace zr750::msg {

inline const QString kDefaultSetup =
    QStringLiteral("通信条件を初期値で起動します｡変更する場合は起動後に設定し再起動してください｡");
inline const QString kInitWriteFailed =
    QStringLiteral("ファイルに書き込み出来ません。ファイルが開かれていないか確認してください。");
inline const QString kCommChangedRestart =
    QStringLiteral("通信条件を変更しました｡\r\n設定内容を有効にするため終了させますので、再起動して下さい｡");
inline const QString kEndQuestion = QStringLiteral("ﾓﾆﾀｿﾌﾄを終了します。よろしいですか？");
inline const QString kEndTitle = QStringLiteral("ﾓﾆﾀｿﾌﾄ終了");
inline const QString kNextStart = QStringLiteral("接続台数設定以外の変更内容は、次回起動時から有効になります。");
inline const QString kLinkFailed = QStringLiteral(
    "通信接続を確認してください。\r\n通信ケーブルが接続されていないか、通信条件の設定に誤りがあります。");

// Our own wording for failures the start-up goes on after.
inline QString folderFailed(const QString &path) {
    return QStringLiteral("フォルダ(%1)を作成できません。\r\nフォルダの書込み権限を確認してください。").arg(path);
}
inline QString historyFileFailed(const QString &path) {
    // The history file could not be created, so alarm history for this run is not recorded in a
    // file. The path fills %1.
    return QStringLiteral(
               "アラーム履歴ファイル(%1)を作成できません。\r\nこの起動中のアラーム履歴はファイルに記録されません。")
        .arg(path);
}
inline QString homeFailed(const QString &path) {
    return QStringLiteral("アプリケーションフォルダ(%1)を使用できません。").arg(path);
}
inline QString fileDamaged(const QString &file) {
    // Part of the named file could not be read, and the affected settings revert to their initial
    // values.
    return QStringLiteral("ファイル(%1)の一部が読めませんでした。\r\n該当する設定は初期値になります。").arg(file);
}

}  // namespace zr750::msg
