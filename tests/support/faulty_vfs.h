#pragma once
// An SQLite VFS named "bw-faulty" over the real one, which fails the calls a test asks it to:
// what a full disk, an I/O error or a permission problem look like to SQLite, under a real
// store on a real file.
//
//     FaultyVfs& vfs = FaultyVfs::Get();
//     SqlitePreferenceStore store(dir, {FaultyVfs::kName});
//     vfs.writeError = SQLITE_FULL;            // every write, truncate and sync fails
//     ...
//     vfs.Reset();

#include <sqlite3.h>

#include <cstring>
#include <new>

namespace bw::testing {

class FaultyVfs {
public:
    static constexpr const char* kName = "bw-faulty";

    // Each is an SQLite result code to return instead of doing the call; 0 does the call.
    int openError = 0;   // opening any file
    int readError = 0;   // reading any file
    int writeError = 0;  // writing, truncating or syncing any file
    int shmError = 0;    // mapping the WAL index (-shm)
    int writeCalls = 0;  // writes tried (failed or not), for counting retries

    void Reset() {
        openError = readError = writeError = shmError = 0;
        writeCalls = 0;
    }

    static FaultyVfs& Get() {
        static FaultyVfs* vfs = [] {
            auto* made = new FaultyVfs();
            made->Register();
            return made;
        }();
        return *vfs;
    }

private:
    struct File {
        sqlite3_file base;  // methods = &methods_
        sqlite3_file* real; // placed right after this struct
    };

    static FaultyVfs& Self() { return Get(); }
    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    void Register() {
        real_ = sqlite3_vfs_find(nullptr);
        std::memcpy(&vfs_, real_, sizeof vfs_);
        vfs_.zName = kName;
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pNext = nullptr;
        vfs_.xOpen = &Open;
        sqlite3_vfs_register(&vfs_, 0);
    }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        FaultyVfs& self = Self();
        auto* wrapper = reinterpret_cast<File*>(file);
        wrapper->base.pMethods = nullptr;
        if (self.openError != 0) {
            return self.openError;
        }
        wrapper->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(File));
        const int rc = self.real_->xOpen(self.real_, name, wrapper->real, flags, outFlags);
        if (rc != SQLITE_OK) {
            return rc;
        }
        if (self.methods_.iVersion == 0) {
            self.BuildMethods(*wrapper->real->pMethods);
        }
        wrapper->base.pMethods = &self.methods_;
        return SQLITE_OK;
    }

    void BuildMethods(const sqlite3_io_methods& real) {
        methods_ = real;
        methods_.xClose = [](sqlite3_file* f) {
            sqlite3_file* r = Real(f);
            return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
        };
        methods_.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            if (Self().readError != 0) return Self().readError;
            return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
        };
        methods_.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
            ++Self().writeCalls;
            if (Self().writeError != 0) return Self().writeError;
            return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            if (Self().writeError != 0) return Self().writeError;
            return Real(f)->pMethods->xTruncate(Real(f), size);
        };
        methods_.xSync = [](sqlite3_file* f, int flags) {
            if (Self().writeError != 0) return Self().writeError;
            return Real(f)->pMethods->xSync(Real(f), flags);
        };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return Real(f)->pMethods->xFileSize(Real(f), size);
        };
        methods_.xLock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); };
        methods_.xUnlock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        methods_.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        if (methods_.iVersion >= 2) {
            methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
                if (Self().shmError != 0) return Self().shmError;
                return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
            };
            methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
            };
            methods_.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
            methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
                return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
            };
        }
        if (methods_.iVersion >= 3) {
            // No memory-mapped reads: every read goes through xRead, where faults are injected.
            methods_.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
                *out = nullptr;
                return SQLITE_OK;
            };
            methods_.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
        }
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
};

}  // namespace bw::testing
