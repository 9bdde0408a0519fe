/*
 * Stores lab files on disk encrypted with AES-256-GCM and reads, deletes and sweeps them. Each
 * report has a folder named by its id, and a file is written there sealed under the caller's key.
 * The path that caching returns is what reading and deleting take, and reading needs the same key
 * again. Because folder and file name enter the authentication, a sealed file opens only under the
 * names it was written with. A sweep goes through the report folders and lets a callback decide on
 * each.
 */
#include "services/local_db/lab_file_cache.h"

#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/file_operations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// A name that stays inside its folder: no separator, no "." or "..", nothing empty.
bool isPlainComponent(const QString &name)
{
    // The backslash is refused on every platform, as it separates folders on Windows, and a zero
    // character would end the path early in C calls.
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/')
        && !name.contains(u'\\') && !name.contains(QChar(0));
}

// A sealed file: the mark, a fresh 12-byte nonce, the ciphertext, the 16-byte tag.
const QByteArray sealMark("TVLF1\0", 6);
// The length OpenSSL's GCM expects by default, so neither direction sets it.
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Without the name: a file name may name the patient, and the text reaches the sync errors.
FileOperationError unreadable()
{
    // One error serves a wrong key, changed bytes and a file that is too short.
    return FileOperationError(
        u"A cached lab file could not be opened: it was changed, or sealed with an earlier key."_s);
}

// The report folder and file name are bound to the file, so that sealed files cannot be swapped.
QByteArray boundName(const QString &path)
{
    // Takes only the last two parts: "/a/b/r1/scan.pdf" gives "r1/scan.pdf". The folders above may
    // therefore change without making the file unreadable.
    const QFileInfo info(path);
    return (info.dir().dirName() + u'/' + info.fileName()).toUtf8();
}

QByteArray seal(const QByteArray &key, const QString &path, const QByteArray &plain)
{
    if (key.size() != 32)
        throw FileOperationError(u"The lab file key is not usable."_s);
    // GCM must not see the same nonce twice under one key, so each call draws a new one from the
    // system's random source, even for the same file.
    QByteArray nonce(nonceSize, Qt::Uninitialized);
    for (char &byte : nonce)
        byte = char(QRandomGenerator::system()->bounded(256));
    const QByteArray name = boundName(path);
    QByteArray out = sealMark + nonce;
    // Sized before the pointer below is taken, since resizing may move the buffer. The extra bytes
    // are 6 + 12 + 16, so 100 plain bytes become 134.
    out.resize(sealMark.size() + nonceSize + plain.size() + tagSize);
    auto *cipher = reinterpret_cast<unsigned char *>(out.data() + sealMark.size() + nonceSize);
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0;
    int last = 0;
    // The order matters. The update without an output buffer feeds the bound name, which is
    // authenticated but not stored; the next one encrypts and sets written anew; the tag can be
    // fetched only after the final call. The chain stops at the first failure.
    const bool sealed = context
        && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
               reinterpret_cast<const unsigned char *>(key.constData()),
               reinterpret_cast<const unsigned char *>(nonce.constData()))
            == 1
        && EVP_EncryptUpdate(context.get(), nullptr, &written,
               reinterpret_cast<const unsigned char *>(name.constData()), int(name.size()))
            == 1
        && EVP_EncryptUpdate(context.get(), cipher, &written,
               reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()))
            == 1
        && EVP_EncryptFinal_ex(context.get(), cipher + written, &last) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, cipher + plain.size()) == 1;
    if (!sealed)
        throw FileOperationError(u"The lab file could not be sealed."_s);
    return out;
}

QByteArray unseal(const QByteArray &key, const QString &path, const QByteArray &stored)
{
    if (!stored.startsWith(sealMark))
        return stored; // kept by a version that did not seal files; uploaded and deleted as before
    // The size test keeps cipherSize from going negative. The shortest sealed file has 34 bytes
    // and opens to empty content.
    if (key.size() != 32 || stored.size() < sealMark.size() + nonceSize + tagSize)
        throw unreadable();
    const auto *nonce = reinterpret_cast<const unsigned char *>(stored.constData() + sealMark.size());
    const auto *cipher = nonce + nonceSize;
    const int cipherSize = int(stored.size() - sealMark.size() - nonceSize - tagSize);
    QByteArray tag = stored.right(tagSize);
    const QByteArray name = boundName(path);
    QByteArray plain(cipherSize, Qt::Uninitialized);
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0;
    int last = 0;
    // The final call compares the tag, so the tag must be set before it. It fails if the key, the
    // bound name or a single byte differs. Until then the decrypted bytes are unproven, which is
    // why plain is returned only after the whole chain has succeeded.
    const bool opened = context
        && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
               reinterpret_cast<const unsigned char *>(key.constData()), nonce)
            == 1
        && EVP_DecryptUpdate(context.get(), nullptr, &written,
               reinterpret_cast<const unsigned char *>(name.constData()), int(name.size()))
            == 1
        && EVP_DecryptUpdate(
               context.get(), reinterpret_cast<unsigned char *>(plain.data()), &written, cipher, cipherSize)
            == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1
        && EVP_DecryptFinal_ex(
               context.get(), reinterpret_cast<unsigned char *>(plain.data()) + written, &last)
            == 1;
    if (!opened)
        throw unreadable();
    return plain;
}

// Picked files wait here sealed until they are uploaded, and only their owner may reach them.
void restrictToOwner(const QString &path, bool folder)
{
    auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A folder can be entered only with the execute right.
    if (folder)
        permissions |= QFileDevice::ExeOwner;
    if (!QFile::setPermissions(path, permissions))
        throw FileOperationError(u"Could not make %1 private to its owner."_s.arg(path));
}

} // namespace

QCoro::Task<QString> cacheLabFile(
    DocumentsFolder &documents, QByteArray key, QString reportId, QString fileName, QByteArray bytes)
{
    // Checked before anything touches the disk, because both names become parts of the path.
    if (!isPlainComponent(reportId) || !isPlainComponent(fileName))
        throw FileOperationError(
            u"The lab report file \"%1\" cannot be kept under that name."_s.arg(fileName));
    const QString root = QDir(co_await documents.path()).filePath(labFileCacheFolderName);
    const QString folder = QDir(root).filePath(reportId);
    co_await FileOperations::createFolder(folder);
    // The folders are narrowed before the write, so the file does not lie in an open folder until
    // its own rights are set.
    restrictToOwner(root, true);
    restrictToOwner(folder, true);
    const QString path = QDir(folder).filePath(fileName);
    co_await FileOperations::writeFile(path, seal(key, path, bytes));
    restrictToOwner(path, false);
    co_return path;
}

// An empty result means only that no file is there; a file that cannot be opened throws instead.
QCoro::Task<std::optional<QByteArray>> readCachedLabFile(QString path, QByteArray key)
{
    const bool cached = co_await FileOperations::exists(path);
    if (!cached)
        co_return std::nullopt;
    const QByteArray stored = co_await FileOperations::readFile(path);
    co_return unseal(key, path, stored);
}

// A missing file is no error: the call still goes on to the folder, so repeating it can finish a
// deletion that stopped halfway.
QCoro::Task<void> deleteCachedLabFile(QString path)
{
    const bool cached = co_await FileOperations::exists(path);
    if (cached)
        co_await FileOperations::remove(path);
    const QString folder = QFileInfo(path).absolutePath();
    const bool folderLeft = co_await FileOperations::exists(folder);
    if (!folderLeft)
        co_return;
    const QList<FolderEntry> left = co_await FileOperations::listFolder(folder);
    // Other files of the same report may still be waiting here, so the folder goes only with its
    // last entry.
    if (left.isEmpty())
        co_await FileOperations::remove(folder);
}

QCoro::Task<void> sweepCachedLabFiles(DocumentsFolder &documents, LabFileSweepDecision mayDelete)
{
    const QString root = QDir(co_await documents.path()).filePath(labFileCacheFolderName);
    // The cache folder may not exist before a first file is kept; then there is nothing to sweep.
    const bool cacheMade = co_await FileOperations::exists(root);
    if (!cacheMade)
        co_return;
    // Listed in full before the loop, so deleting folders does not disturb the iteration. An error
    // up to here ends the sweep and reaches the caller.
    const QList<FolderEntry> entries = co_await FileOperations::listFolder(root);
    for (const FolderEntry &entry : entries) {
        // Only folders stand for reports; loose files in the cache root are left alone.
        if (!entry.isFolder)
            continue;
        try {
            // The folder's name is the report id that cacheLabFile was given.
            const bool deletable = co_await mayDelete(entry.name);
            if (deletable)
                co_await FileOperations::removeRecursively(entry.path);
        } catch (...) {
            // One folder that cannot be judged or deleted must not stop the sweep.
        }
    }
}

} // namespace tovira
