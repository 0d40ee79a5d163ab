# Fails when the simulation library's objects call any socket or file
# function of the C library, or the C++ library's file streams or file system
# operations. Run as: cmake -DNM=nm -DLIBRARY=libtavrosel_sim.a -P sim_has_no_io.cmake
execute_process(COMMAND ${NM} --undefined-only --demangle ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm could not read ${LIBRARY}")
endif()

# The C library's socket, name lookup and file calls (each also under its
# 64-bit and fortified names).
set(c_calls
  socket socketpair connect bind listen accept accept4 send sendto sendmsg recv recvfrom recvmsg shutdown
  setsockopt getsockopt getaddrinfo getnameinfo gethostbyname gethostbyname_r getpeername getsockname
  open open64 openat openat64 creat creat64 close read write pread pread64 pwrite pwrite64 readv writev
  fopen fopen64 freopen freopen64 fdopen fclose fread fwrite fgets fputs fscanf fseek ftell fflush
  opendir readdir readdir64 closedir mkdir rmdir unlink unlinkat rename renameat remove truncate ftruncate
  stat stat64 lstat fstat fstat64 access chdir dup dup2 pipe mmap mmap64 fsync)
set(found "")
string(REPLACE "\n" ";" lines "${symbols}")
foreach(line ${lines})
  string(STRIP "${line}" line)
  string(REGEX REPLACE "^U +" "" name "${line}")
  string(REGEX REPLACE "@.*$" "" name "${name}")
  string(REGEX REPLACE "^__(.*)_chk$" "\\1" plain "${name}")
  list(FIND c_calls "${plain}" at)
  if(NOT at EQUAL -1)
    list(APPEND found "${name}")
  endif()
  # The C++ library's file streams, and the file system's operations on
  # files (paths alone, which name a file without touching it, are allowed).
  if(name MATCHES "basic_(i|o)?fstream|basic_filebuf|std::(__fs::)?filesystem::(__cxx11::)?((status|symlink_status|exists|create_[a-z_]+|remove[a-z_]*|rename|copy[a-z_]*|file_size|last_write_time|resize_file|temp_directory_path|current_path|canonical|absolute|weakly_canonical|space|permissions|equivalent|read_symlink|hard_link_count|is_[a-z_]+)\\(|(recursive_)?directory_iterator)")
    list(APPEND found "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES found)
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "the simulation library calls socket or file functions:\n  ${text}")
endif()
message(STATUS "no socket or file call in ${LIBRARY}")
