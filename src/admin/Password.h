#pragma once
// The one password that guards the name and settings screens, kept in ZR7PW.DAT.

#include <QByteArray>
#include <QString>
#include <optional>

namespace zr750 {

inline constexpr char kPasswordFile[] = "ZR7PW.DAT";
inline constexpr int kPasswordRecordLength = 128;
// What fits in the record after its 16-bit count.
inline constexpr int kPasswordMaxBytes = kPasswordRecordLength - 2;
// Accepted in place of the current password when changing it, so a forgotten one can be replaced.
inline const QString kMasterPassword = QStringLiteral("qezmor");

namespace msg {
inline const QString kWrongPassword =
    QStringLiteral("ﾊﾟｽﾜｰﾄﾞが正しくありません。もう一度入力してください ! 大文字と小文字が区別されます。");
inline const QString kWrongPasswordTitle = QStringLiteral("Login");
inline const QString kPasswordFileFailed =
    QStringLiteral("ファイルに書き込み出来ません。ファイルが開かれていないか確認してください。");
// Our own wording: the record cannot hold it, or Shift-JIS has no code for one of its characters.
inline const QString kPasswordUnusable = QStringLiteral(
    "このﾊﾟｽﾜｰﾄﾞは使用できません。\r\n長すぎるか、使用できない文字が含まれています。(半角126文字、全角63文字まで)");
}  // namespace msg

struct StoredPassword {
    enum Kind {
        Text,        // `text` holds the password (empty for no file or an empty file)
        Malformed,   // the record cannot be a password: matches nothing typed
        ReadFailed,  // the file is there but cannot be read (or is no regular file)
    };
    Kind kind = Text;
    QString text;

    // Exact comparison of the decoded text: no case folding, trimming or normalisation.
    bool matches(const QString &typed) const { return kind == Text && typed == text; }
};

// Reads record 1 afresh; never creates the file.
StoredPassword readStoredPassword(const QString &path = QString::fromLatin1(kPasswordFile));

// The whole 128-byte record for a password; nullopt when a character has no Shift-JIS code or the
// text is longer than the record holds.
std::optional<QByteArray> encodePasswordRecord(const QString &password);

// Replaces the file at once with the password's record, readable by its owner alone; false when
// refused or not written.
bool writePassword(const QString &password, const QString &path = QString::fromLatin1(kPasswordFile));

}  // namespace zr750
