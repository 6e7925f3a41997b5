// WorkerApi.h: the script face of workers: zari_cpp.start_worker and the Worker class.
#pragma once

namespace bind {
class Namespace;
}

// zari_cpp.start_worker(script_path, function_name, ...) and Worker (send, receive, stop).
void register_worker(bind::Namespace& ns);
