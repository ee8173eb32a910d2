#ifndef CHRONAK_FILE_H
#define CHRONAK_FILE_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <boost/filesystem/path.hpp>
#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <boost/interprocess/sync/file_lock.hpp>
#include <boost/thread/thread.hpp>
#include <boost/uuid/uuid.hpp>
#include "timeseries/group.h"
#include "timeseries/shared_memory.h"
#include "timeseries/export.h"

namespace JorvakFileReplacement {
class ReplacementTemporary;
}

namespace H5 {

namespace Internal {
class CHRONAK_EXPORT ScopedLock;
class BlockLockWaiter;
}

// The root group of one HDF5 series file and the party through which a process takes part
// in the file's writer/reader protocol. At most one writer at a time; readers only while
// there is no writer or the writer is in single-writer/multiple-reader (SWMR) mode. Writer
// and readers of one data file, in any processes of one machine, meet in a named
// shared-memory block (named by the file's folder and name, createShmName) and a hidden lock file beside
// the data file (".<name>.lock", never deleted).
//
// Every File with a block registers in the block and runs a keep-alive thread; the entries
// of Files whose process has died are removed by the survivors once they are older than
// fixAfter (settings file or CHRONAK_FIXAFTER), and what they had counted is undone. A reader
// also runs a listener thread that calls its callbacks (with the block's mutex held: a
// callback only hands the event to another thread and returns).
//
// The owner calls a File from one thread at a time; all HDF5 calls run on that thread.
// Thrown by a reader that does not wait (File::NoWait) where the file's writer has not made it
// readable yet: the file can be opened again later.
class CHRONAK_EXPORT WriterNotReady : public Exception {
public:
  using Exception::Exception;
  ~WriterNotReady() override;
};

class CHRONAK_EXPORT File : public GroupBase {
public:
  enum FileAccess : std::int32_t { read = 0, write = 1 };
  enum WriterState : std::int32_t { none = 0, writeRequest = 1, active = 2, swmr = 3 };

  // One entry of the registry of attached Files (32 bytes in the block).
  struct ProcessInfo {
    boost::uuids::uuid UUID;                    // the File's processUUID
    boost::posix_time::ptime lastAliveTime;     // last renewal, UTC
    FileAccess type;                            // how the File opened the data file
    std::int32_t pid;                           // process of the File (0: unknown)
  };
  static_assert(sizeof(ProcessInfo) == 32, "layout of the shared-memory block");

  // The shared-memory block of a data file (5120 bytes, layout binding).
  struct SharedMemObject {
    // Constructs the block in freshly created shared memory: counts 0, mutexes initialised
    // process-shared (and robust), writer state none, no flush request, and last the mark of
    // the block (markOf of its object).
    explicit SharedMemObject(std::uint32_t mark_);

    // The mark of the block whose shared-memory object `object` describes: the suite's mark
    // mixed with the object's identity (device, inode) and owner, so that the mark copied
    // from one block into a file made at another block's name does not make it one.
    static std::uint32_t markOf(const struct stat &object);

    // Why this block cannot be used as it is (empty when it can): one of its mutexes is in a
    // state it cannot be locked in (RobustMutex::unusableState).
    // The holders of its mutexes are judged by the processes that have `object` (its
    // shared-memory object) open, where it is given.
    std::string unusableState(const struct stat *object = nullptr) const;

    // Makes the counts agree with the registry again after the holder of `mutex` died in the
    // middle of a change (called with `mutex` held).
    void repairAfterOwnerDied();

    std::size_t processCount() const;
    ProcessInfo *findProcess(const boost::uuids::uuid &uuid);
    void removeProcess(std::size_t index);

    std::uint64_t shmUseCount;
    Internal::RobustMutex mutex;
    Internal::ConditionVariable<Internal::maxWaiters> cond;
    WriterState writerState;
    // Process of the writer that holds writerState (0: none or unknown), so that a crashed
    // writer that only waited does not reset the state of the one that writes.
    std::int32_t writerPid;
    std::uint64_t activeReaders;
    ProcessInfo processes[Internal::maxProcesses];
    std::uint64_t processesSize;
    bool flushRequest;
    char reserved[3];
    // Written last by the constructor: a block that lacks it was made by no File of the
    // suite (planted, copied from another block, or left half made), and no File uses it.
    std::uint32_t mark;
    static constexpr std::uint32_t suiteMark = 0x4b56524a;
  };

  // Process-wide defaults of new time series whose creator gives none.
  static int defaultCompression; // 1
  static int defaultChunkSize;   // 100 rows
  static int defaultCacheSize;   // 100 rows
  // A deflated series whose chunks deflate by less than this fraction stores them as they
  // are (the filter skipped for the chunk, which every HDF5 reader honours): deflate would
  // cost processor time for little. Every 16th chunk is still deflated to see whether its data
  // has changed. Read when a series is created; 0: every chunk deflated.
  static double minimalDeflateGain; // 0.2
  // The flush interval of new writers in seconds (see flushIfRequested).
  static double defaultFlushInterval; // 1 s

  // How often a reader reads a piece of metadata whose checksum does not match before it
  // gives up (HDF5 sleeps 1, 2, 4 ... ns between the attempts). A writer in the middle of
  // a write is waited for; a file torn by a writer that was killed during a write ends in
  // an error within milliseconds, where HDF5's own default of 100 would block for ever.
  static constexpr unsigned readerMetadataReadAttempts = 24;

  // Attaches to the block and takes the role; blocks (without time-out, telling the user
  // on the Info stream what it waits for) as long as the role cannot be taken.
  // Writer: throws H5::Exception(filename, "The file <filename> is not writeable") when the
  // data file cannot be opened for appending; creates the new HDF5 file (see enableSWMR).
  // Reader: opens the file for SWMR reading; a file that cannot be opened leaves the File
  // without HDF5 file (a warning says so), later accesses fail with the reason. Neither
  // role touches the process environment: HDF5's own file locking is switched off on the
  // file's access list (the exclusion of writer and readers is this protocol's). The callbacks (reader only,
  // may be empty) run on the listener thread: closeRequestCallback when a writer wants the
  // file (the owner must then destroy this File), refreshCallback when a flush this File
  // asked for was served or the writer it saw has ended. A block that lacks the suite's mark
  // while in use, or that belongs to a user who may not write the data file, and a lock file
  // that this user may not write are refused (H5::Exception naming it, its owner and what to
  // do). A failed construction gives back everything it had taken.
  File(const boost::filesystem::path &filename_, FileAccess type_, const std::function<void()> &closeRequestCallback_ = {},
       const std::function<void()> &refreshCallback_ = {});
  // A reader that never waits, for a thread that must stay free (a window's): where the file's
  // writer has not reached SWMR (or waits for readers to close) it throws WriterNotReady at
  // once, having given back all it took; otherwise as the reader above.
  struct NoWait {};
  File(const boost::filesystem::path &filename_, NoWait, const std::function<void()> &closeRequestCallback_ = {},
       const std::function<void()> &refreshCallback_ = {});
  // Gives the role back and detaches; lets no exception out (failures go to Warn). After
  // close() it makes no HDF5 call: a File closed by its owner may end on another thread (one
  // that may wait for the block's locks where the owner must not).
  ~File() override;

  // Whether a reader that does not wait (NoWait) may find the data file readable now: the file
  // has no block, the block is none of the suite's (the open says what is wrong), or its writer
  // state is none or swmr, or the holder of the writer role is gone (the open takes it out), and
  // no live thread holds a mutex of the block at this moment (the open would wait for it).
  // Reads the block as it is, without its lock file or mutex, and makes no HDF5 call: for a
  // thread that must never wait on the file's writer (a window's, looking again and again).
  static bool mayBeReadableNow(const boost::filesystem::path &filename_);

  // Closes the tree and the HDF5 file; a writer gives its role back (another writer of the
  // file, in this process or another, may take it; remake takes it again). Throws
  // H5::Exception listing the objects still open through the file (which stays open then).
  void close() override;
  // Writer: closes as close() does, but a new file not yet published (no enableSWMR yet: a run
  // that ended before its first row) is removed instead of taking the data file's name: the
  // data file keeps its last content (a missing one stays missing: a writer makes no empty
  // data file for its block).
  // A file published before is closed as by close().
  void discard();
  // Reader: lets the tree see what the writer has flushed.
  void refresh() override;
  // Reader: refresh() in steps (see GroupBase::appendRefreshSteps), for a reader that must
  // answer its user between them.
  std::vector<std::function<void()>> refreshSteps();
  // Reader: the close of the tree in steps (GroupBase::appendCloseSteps), the file itself left
  // to close() or the destructor, which are quick then: for an owner that answers its user
  // while a file of many data sets closes. Nothing of the tree may be read after the first.
  std::vector<std::function<void()>> closeSteps();
  // Writer: from now on each close keeps what remake needs (keepForRemake: the attributes of
  // every object and the order of every group's children), at the cost of reading every
  // attribute at the close. For a writer that makes a new file for another run of the same
  // tree.
  void keepTreeForRemake() { keepsTree = true; }
  // Writer, closed or discarded after keepTreeForRemake: makes a new file for the same tree, as
  // the constructor made the first. The writer role is taken again as the constructor took it
  // (another writer waited for, then readers asked to close and waited for; interruptWaits
  // ends the waits with H5::Exception), the new file is made under a
  // temporary name beside the data file where the last one was published (also after the
  // process changed its working folder), and every group and series of the tree is made anew
  // under the same C++ object, with its attributes and no rows, so that their holders write
  // on into the new file. It is published as the first one was (prepareSWMR and publishSWMR,
  // or the close); discard drops it, the data file keeping the last content. Throws
  // H5::Exception for an open file, a file whose close kept no tree, and HDF5's failures (the
  // half-made new file is dropped then, and the tree stays kept for another try).
  void remake() override;
  // Writer: switches the file to SWMR writing (attribute objects of the tree are dropped)
  // and lets readers in. The new file is made under a hidden temporary name beside the data
  // file and takes the data file's name here (or at the close, when it is never switched):
  // until then the old file stays whole, also for a writer that is killed.
  void enableSWMR() override;
  // Writer: enableSWMR in two steps, for a writer that publishes several files together (a
  // run's plot files, each only when all can be). prepareSWMR switches the file to SWMR
  // writing and writes it to disk under its temporary name (readers still wait); a failure
  // leaves the data file's old content, and discard() then drops the new file. publishSWMR
  // gives it the data file's name and lets readers in; `syncFolder` false leaves the sync of
  // the folder to the caller (JorvakFileReplacement::syncFolderOf, once for several files). A
  // failed rename removes the new file and throws.
  void prepareSWMR();
  void publishSWMR(bool syncFolder = true);

  // Writer, called after every row: flushes the tree when a reader asked for it (and tells
  // the readers), and also when the flush interval has passed since the last flush, so that
  // a writer killed at any moment leaves every row up to at most that interval before in the
  // file, readable by any SWMR reader. Otherwise a clock read and an atomic load. The flush:
  // every series hands over its cached rows (writeCached), then one HDF5 flush of the whole
  // file, O(objects), where a flush of each dataset would walk HDF5's metadata cache once per
  // dataset. Throws H5::Exception(path, "Flushing the file failed.", HDF5's error stack) when
  // HDF5 refuses, and the failures of the series' writes.
  void flushIfRequested();
  // Writer: the flush interval in seconds, counted from now (0: every call of
  // flushIfRequested, 1e9 or more: only on request). Negative or NaN: H5::Exception.
  void setFlushInterval(double seconds);
  // Reader: asks the writer to flush (nothing without block).
  void requestFlush();
  // Reader: the same for a thread that must never wait on the file's writer (a window's, which
  // asks again at its next refresh): where another thread or process holds the block's mutex
  // at this moment (a writer stopped inside it holds it for as long as it is stopped), nothing
  // is asked and false returned.
  bool requestFlush(NoWait);

  const std::string &getFilename() const { return filename; }
  // Writer: the absolute name the new file takes when it is published (the data file, or
  // where a link there points).
  const std::string &getPublishedName() const { return publishedName; }
  // Writer: the temporary name of the new file until it is published (empty when none waits).
  const std::string &getCreatingName() const { return creatingName; }
  FileAccess getAccess() const { return access; }
  const boost::uuids::uuid &getProcessUUID() const { return processUUID; }
  // The mapped block, null when the File works without one.
  SharedMemObject *getSharedMemory() const { return sharedData; }

  // The block of a data file is named by its folder's device and inode, so that one file
  // reached by several paths (a link to a folder, a bind mount, another mount namespace) has one
  // block: "chronakShm_<device>_<inode>_" (both hexadecimal, the canonical folder's) + the
  // file's name, letters and digits kept, any other byte b as "_<b>_". A name longer than a file
  // name may be (NAME_MAX, 255 bytes) is "chronakShm_sha1_" + the 32 hex digits of the
  // name-based UUID of that name instead. A data file that is a link is named where it points.
  // Throws boost::filesystem::filesystem_error when the file does not exist.
  static std::string createShmName(const boost::filesystem::path &filename_);
  // The start of the names of the blocks of the files in `folder` (those not hashed). Throws
  // boost::filesystem::filesystem_error when the folder does not exist.
  static std::string blockNamePrefixOf(const boost::filesystem::path &folder);
  // The same for a data file that a writer has not made yet (it publishes the file at its
  // first row): the name the file has once made. Throws when its folder does not exist.
  static std::string blockNameOf(const boost::filesystem::path &filename_);
  // Prints the block of a data file to `out` (standard output) without taking its mutex. A
  // missing data file with a block (a writer before its first row) is dumped as well.
  static void dumpSharedMemory(const boost::filesystem::path &filename_);
  static void dumpSharedMemory(const boost::filesystem::path &filename_, std::ostream &out);
  // Removes the block of a data file by name, even while it is used; reports to `out`
  // (standard output).
  static void removeSharedMemory(const boost::filesystem::path &filename_);
  static void removeSharedMemory(const boost::filesystem::path &filename_, std::ostream &out);

  // Writes "Chronak: <filename>: <text>" on the Debug stream (one whole line).
  void trace(std::string_view text);

  // Ends the waits of this process's Files for their role (for another writer, for the
  // readers to close, for a writer to reach SWMR) and for a lock of a block that another
  // process holds (Internal::BlockLockWaiter): a constructor that waits, or comes to wait
  // later, throws H5::Exception "Waiting for the file <filename> was interrupted by the user's
  // request." (naming the lock's holder where it waited for one) and gives back what it took. Async-signal-safe: a program's SIGINT or
  // SIGTERM handler calls it. It stays in force for the rest of the process, as the
  // program's exit request does, until resumeWaits.
  static void interruptWaits() noexcept;
  // Lets later waits wait again: for a host that takes its exit request back and runs on.
  static void resumeWaits() noexcept;

  // Whether HDF5 failed to close a file of this process (its last writes failed: a full
  // disk). HDF5 1.10 then keeps the file's id on a released file, and its exit handler
  // crashes on it: a program ends with std::_Exit (its streams flushed) when this is true.
  static bool anyFileLeftUnclosed();

  // For a program that ends (std::_Exit) with Files it cannot close: after a want of memory
  // HDF5's tables may be half made, and no call into HDF5 is safe. Every File of this process
  // still open gives back what it holds of its block (its role, its entry, its threads and its
  // count) and detaches, and the block goes only where, as at a close, no live File of any
  // process is attached to it (a second writer waiting, a reader): its own check, no removal by
  // name. The HDF5 files stay as a killed writer leaves them (a new file not published, the
  // old one whole), and the Files are of no use afterwards: their destructors do nothing. The
  // Files of a forked copy are left to their opener. Never throws.
  static void leaveOpenFilesForExit() noexcept;

protected:
  std::string notOpenReason() const override;
  std::string notOpenHDF5Errors() const override { return openErrors; }

private:
  friend class Internal::ScopedLock;
  friend class Internal::BlockLockWaiter;

  File(const boost::filesystem::path &filename_, FileAccess type_, const std::function<void()> &closeRequestCallback_,
       const std::function<void()> &refreshCallback_, bool waitForWriter_);

  void flushWholeFile();
  // Whether this process opened the File (not a copy of the opener made by fork).
  bool openedHere() const;
  // Throws H5::Exception where this process is a forked copy of the opener.
  void refuseInForkedCopy() const;
  // The destructor of a forked copy: lets go of the opener's threads, temporary, block and locks
  // without touching them.
  void abandonForkedCopy() noexcept;
  // Writer: the new HDF5 file under a new temporary name beside publishedName.
  void createNewFile();
  // Writer that gave its role back at its last close (remake): takes it again, as the first
  // open did.
  void retakeWriterRole();
  // With the mutex held by `lock`: waits (interruptible, announced as a warning naming the
  // holder) until no other writer holds the role, then activateWriterRole.
  void takeWriterRoleWhenFree(Internal::ScopedLock &lock);
  // With the mutex held: gives the role back, its state only where this File holds it.
  void giveUpWriterRole();
  // With the mutex held by `lock` and no other writer: asks the readers to close and waits for
  // them (interruptible), then takes writerState active.
  void activateWriterRole(Internal::ScopedLock &lock);
  // close() (publishNewFile) and discard().
  void closeFile(bool publishNewFile);
  // Writer: gives the new file, made under creatingName, the data file's name (a rename
  // beside it, after a sync of the new file unless `synced`); nothing once done. A failure
  // removes the new file and throws.
  void publish(bool synced, bool syncFolder);
  // Writer: removes a new file that never got the data file's name.
  void discardCreated() noexcept;
  void openOrCreateShm();
  // The hidden lock file, made where it is missing (writable for every user who may write in
  // a shared folder) and opened; a lock file of another user that this one may not write is
  // refused with a message that names it and its owner.
  boost::interprocess::file_lock openLockFile();
  // Takes the lock of the opened lock file, waiting for another process that holds it as a
  // lock of the block is waited for (BlockLockWaiter).
  void lockLockFile(boost::interprocess::scoped_lock<boost::interprocess::file_lock> &locked);
  // The holder of the lock file's lock in words (for a long wait).
  std::string lockFileHolder() const;
  // Opens the existing block of shmName under the lock file, or makes a new one where there is
  // none or where the old one is abandoned (no File of any process attached). A block that does
  // not belong to the data file's user or to a user who may write the file, one that this user
  // may not write, and one in use without the suite's mark are refused with a message that
  // names the block, its owner and what to do.
  void openBlock();
  void createBlock();
  // Opens livenessFd on the block and takes the lock that shows this File attached.
  void openLivenessDescriptor();
  void openWriter();
  void openReader();
  void closeWriter(bool closeHDF5File);
  void closeReader(bool closeHDF5File);
  // Closes the HDF5 file (where `closeHDF5File`), gives the role back (giveBack runs with the
  // mutex held and is followed by a notification), ends the keep-alive and the listener thread.
  // Every step runs whatever failed before; the first failure is raised at the end.
  void closeRole(std::string_view closeTrace, std::string_view lockContext, const std::function<void()> &giveBack,
                 bool closeHDF5File);
  void detach();
  // Gives back what the construction or the use took; used by the destructor and by a
  // failed construction, and without `closeHDF5File` by leaveOpenFilesForExit. Never throws;
  // writes failures to Warn.
  void release(bool closeHDF5File = true) noexcept;
  // This File in the list of the process's open Files, and out of it.
  void listAsOpen();
  void unlistAsOpen() noexcept;
  // Waits (with the mutex held by `lock`) until `condition` holds. An `interruptible` wait
  // (the owner's wait for its role) ends with H5::Exception after interruptWaits().
  void wait(Internal::ScopedLock &lock, std::string_view message, const std::function<bool()> &condition,
            bool interruptible = false);
  void listenForRequest();

  void initProcessInfo();
  void deinitProcessInfo();
  // Writer, with the mutex held: takes writerState (as `state`) and the lock that shows the
  // role's holder alive; gives both back.
  void takeWriterRole(WriterState state);
  void giveBackWriterRole();
  // Whether the File of a registry entry (or the holder of the writer role) is proven alive
  // or gone by its liveness lock; unknown where this File holds no such locks.
  enum class Liveness { alive, gone, unknown };
  Liveness livenessOf(const ProcessInfo &entry) const;
  Liveness writerRoleLiveness() const;
  // Whether an open file description other than `fd`'s holds a lock on the `length` bytes of
  // the block from `start` (0: to its end); unknown without such locks.
  Liveness livenessOfLocks(int fd, off_t start, off_t length) const;
  // The same asked of any descriptor of the block (unknown where the probe fails).
  static Liveness locksLiveness(int fd, off_t start, off_t length);
  // Whether a File other than this one holds a liveness lock on the block (attached,
  // registered or holding the writer role); unknown without such locks.
  Liveness othersAttached() const;
  // Whether a registry entry found gone held writerState (with the mutex held).
  bool ownedWriterState(const ProcessInfo &entry) const;
  // Takes out the registry entries whose File is gone (with the mutex held), undoing their
  // counts: every entry whose liveness lock is free, and with `timeout` also the entries
  // without such locks whose time stamp is older and whose pid is gone. The writer role whose
  // holder is proven gone is given back too. Returns whether anything was taken out.
  bool takeOutGoneFiles(const boost::posix_time::ptime &now, const boost::posix_time::time_duration *timeout);
  // The writer role's holder as this pid namespace sees it, for the message of a writer that
  // waits for it (with the mutex held): "The process N writes this file" ("This process
  // (N) ..." where another writer of this process holds it), or where it is not to be seen
  // from here. Empty where no live holder is known (no wait to announce).
  std::string writerRoleHolder() const;
  // Gives back the entry's and the writer role's liveness locks (the attachment's stays).
  void dropEntryLocks() noexcept;
  void closeLivenessDescriptor() noexcept;
  // Refreshes the change time of the new file while it is not published (keep-alive thread),
  // so that a sweep that cannot see this writer's lock takes it for young.
  void refreshTemporary();
  void stillAlivePing();
  void stopPingThread();
  // Whether this File's entry is still registered (with `mutex` held). A File whose entry
  // the keep-alive of another File removed has had its counts undone already.
  bool ownEntryLost();
  void warn(const std::string &text);

  std::string filename;
  FileAccess access;
  // The process that made this File: a copy of it made by fork closes, flushes, publishes,
  // removes and waits for nothing of it.
  pid_t opener{0};
  std::function<void()> closeRequestCallback;
  std::function<void()> refreshCallback;
  // Reader: the role is taken only where it can be at once (false: the NoWait constructor).
  bool waitForWriter;
  std::string shmName;
  // The hidden lock file beside the data file, absolute (set with the block).
  boost::filesystem::path lockFile;
  boost::uuids::uuid processUUID;
  boost::interprocess::shared_memory_object shm;
  boost::interprocess::mapped_region region;
  SharedMemObject *sharedData{nullptr};
  bool flushRequested{false};
  // Writer: the flush interval and when it next passes (monotonic nanoseconds).
  std::int64_t flushIntervalNs{0};
  std::int64_t nextFlushAt{0};
  WriterState lastWriterState{none};
  boost::thread pingThread;
  std::thread listenerThread;
  // Set by the owner's thread, read by the listener (also while it waits for the mutex).
  std::atomic<bool> exitThread{false};

  // The liveness of a File is an open-file-description lock that it holds on a byte of its
  // block's shared-memory object (beyond the block's data) from its registration to its
  // deregistration, a shared one from its attaching to its detaching (a block whose counts
  // only dead processes hold is known for abandoned), and one more while it holds the writer
  // role: the kernel drops them when the process ends, however it ends and in whatever pid
  // namespace it runs, and a stopped process keeps them. A pid alone deceives (another
  // namespace, a pid taken again). The descriptor that holds them, from the attaching to the
  // detaching (-1: none taken; the time stamp and the pid decide then).
  int livenessFd{-1};
  bool holdsWriterRoleLock{false};

  // What this File has taken, so that a failed construction and the destructor give back
  // exactly that.
  bool attached{false};        // counted in shmUseCount
  bool registered{false};      // has (had) an entry in the registry
  bool ownsWriterState{false}; // set writerState to writeRequest/active/swmr
  bool countedAsReader{false}; // counted in activeReaders
  bool entryLost{false};       // entry removed by another File's keep-alive
  bool leftForExit{false};     // gave its block back for the program's end (leaveOpenFilesForExit)

  // Writer: the new file's temporary name (hidden, locked by `temporary` while this writer
  // lives) while it is not yet published under publishedName (the data file's name, or where
  // a link there points); `temporary` is set once one was made.
  std::string creatingName;
  std::string publishedName;
  std::unique_ptr<JorvakFileReplacement::ReplacementTemporary> temporary;
  // Guards `temporary` between the owner's thread and the keep-alive thread's refresh.
  std::mutex temporaryGuard;

  // Writer: whether a close keeps the tree for remake, and whether the last close did.
  bool keepsTree{false};
  bool treeKept{false};
  // While remake drops the file it could not make whole: its tree is not kept.
  bool remakeFailed{false};

  // Reader whose HDF5 file could not be opened: HDF5's account of it.
  bool openFailed{false};
  std::string openErrors;
};

namespace Internal {

// Which thread of a File waits for a lock of its block: the owner's, the keep-alive's or the
// reader's listener.
enum class Party { owner, keepAlive, listener };

// How a thread of a File waits for a lock of the file's block that another process may hold,
// while this object lives (it is the thread's LockWaiter): the owner's wait ends on
// File::interruptWaits, the keep-alive's at its interruption (by boost::thread_interrupted),
// the listener's at the File's close; a long one is told on the File's Warn stream with its
// holder and what to do. The other ends are H5::Exception naming the file and the holder.
class BlockLockWaiter final : public LockWaiter {
public:
  BlockLockWaiter(File &file_, Party party_) : file(file_), party(party_), scope(*this) {}
  bool stopRequested() const override;
  void holdsTooLong(const std::string &what, const std::string &holder) override;
  [[noreturn]] void giveUp(const std::string &what, const std::string &holder, const std::string &why) override;
  bool lockedObject(struct stat &object) const override;

private:
  File &file;
  Party party;
  WaitingAs scope;
};

// Holds the block's mutex for a scope, with a trace of locking and unlocking on the File's
// Debug stream. After a previous holder died, the block's counts are repaired first. A
// holder of another process is waited for as BlockLockWaiter says (also in the condition
// waits under this lock). Belongs to the thread that created it.
class CHRONAK_EXPORT ScopedLock {
public:
  ScopedLock(RobustMutex &mutex, File *file_, std::string_view context_, Party party = Party::owner);
  // Takes the mutex only where it is free now (owns() says whether it did).
  ScopedLock(RobustMutex &mutex, File *file_, std::string_view context_, std::try_to_lock_t);
  ~ScopedLock();
  ScopedLock(const ScopedLock &) = delete;
  ScopedLock &operator=(const ScopedLock &) = delete;

  Lock &getLock() { return lock; }
  bool owns() const { return lock.owns(); }

private:
  // Repairs the counts a dead holder left and traces the lock (the mutex just taken).
  void locked(RobustMutex &mutex);

  BlockLockWaiter waiter;
  Lock lock;
  File *file;
  std::string_view context;
};

} // namespace Internal

} // namespace H5

#endif
