// The benchmark contracts. The full shape is that of examples/gpu-fabric.vorn (every section
// present), with workloads, GPU claims, metrics, baselines, named drifts, reflex rules (scoped,
// movement and decay), policy and ACL rules growing linearly with N. The light shape keeps only
// what every workload needs to reach each perspective: a short entry, a GPU claim, a metric, a
// drift, a migrate and a decay.

#include "contract_gen.h"

#include <cstdio>
#include <string>

namespace {

// Appends printf-formatted text; the generator is a tool, so plain snprintf is enough.
template <typename... Args>
void put(std::string& out, const char* fmt, Args... args) {
  // The first pass has no buffer and only measures: snprintf returns the length the text would
  // need, without the terminator. The same arguments are formatted again below, so they are read
  // twice. They go through C varargs, which is why callers pass c_str() and not a std::string.
  const int n = std::snprintf(nullptr, 0, fmt, args...);
  // Zero means the text came out empty and a negative value means a formatting error; in both
  // cases out is left exactly as it was.
  if (n <= 0) return;
  const size_t at = out.size();
  // snprintf writes a terminator after the text, so the string grows by one byte more than the
  // text needs. Growing may move the buffer, so an argument must not point into out itself; the
  // write position is kept as an offset for the same reason.
  out.resize(at + static_cast<size_t>(n) + 1);
  std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, fmt, args...);
  // Drops the terminator byte again. If it stayed, the next append would land after a NUL in the
  // middle of the contract. For a 5 character text at offset 10 the size goes 10, 16, 15.
  out.resize(at + static_cast<size_t>(n));
}

// A call without arguments picks this overload, because a non-template wins over an equally good
// template. The text is appended byte for byte and never goes through snprintf, so it gets no
// format processing; adding a first argument to such a call switches it to the template above.
void put(std::string& out, const char* text) { out.append(text); }

// The five workload shapes of the example fabric, reused round-robin.
enum Shape { kEngine, kEmbedding, kGateway, kCache, kAgent, kShapeCount };

// The table is indexed by the enum values, so its order must follow Shape: 3 is kCache and gives
// "kv-cache". There is no range check; callers reduce a non-negative index modulo kShapeCount
// first.
const char* shapeStem(int shape) {
  static const char* const kStems[] = {"llm-engine", "embedding-service", "inference-gateway",
                                       "kv-cache", "telemetry-agent"};
  return kStems[shape];
}

// The one source of workload names in the full shape. The sections refer to each other by this
// text, so they must all build it here. The stem repeats every five, but the index keeps names
// distinct: 7 gives 7 % 5 = 2 and "inference-gateway-00007". The width is a minimum, so 100000
// simply prints six digits.
std::string workloadName(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s-%05d", shapeStem(i % kShapeCount), i);
  return buf;
}

// Observable names keep to letters, digits and "_" so they read as identifiers.
std::string metricName(int i) {
  char buf[64];
  // Telemetry declares this name and the drift and reflex conditions test it, so the spelling has
  // to come from one place. Workload 12 gives "queue_depth_w00012".
  std::snprintf(buf, sizeof buf, "queue_depth_w%05d", i);
  return buf;
}

// Names the drift that telemetry() defines for workload i and that reflex() uses as the condition
// of its rebind and decay rules. The two sections meet only through this string, such as
// "pressure_w00012".
std::string driftName(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "pressure_w%05d", i);
  return buf;
}

// Writes the sections that come before the workloads. Only the comment line and the contract name
// depend on n; the rest is constant text, so this part has a fixed cost however large the contract
// gets.
void header(std::string& o, int n) {
  put(o, "# Generated benchmark fabric with %d workloads.\n\n", n);
  put(o, "vorn: bench-fabric-%d\n", n);
  put(o,
      "intent: serve multi-tenant LLM chat and embedding inference on a shared H100 fabric within "
      "latency and cost objectives\n"
      "zone: us-east-2a\n"
      "role: inference-fabric\n"
      "lineage: ai-platform/bench-fabric/v1\n"
      "datacenter: use2-dc4-hall-b\n"
      "continuity: make_before_break\n\n"
      "identity:\n"
      "  service: llm-inference-fabric\n"
      "  namespace: ai-serving-prod\n"
      "  trust_domain: prod.ai.example.internal\n"
      "  labels:\n"
      "    team: ai-platform\n"
      "    cost_center: cc-4417\n"
      "    environment: production\n"
      "    tier: gold\n\n"
      "objectives:\n"
      "  availability:\n"
      "    minimum: \"99.95%%\"\n"
      "  latency:\n"
      "    inference_p99: 120ms\n"
      "    embedding_p99: 40ms\n"
      "  economics:\n"
      "    minimum_gpu_roi: \"1.4\"\n"
      "    maximum_cost_per_request: \"$0.0008\"\n"
      "  utilization:\n"
      "    minimum_gpu_utilization: \"55%%\"\n"
      "  continuity:\n"
      "    mode: make_before_break\n"
      "  recovery:\n"
      "    checkpoint_restore: within 90s\n\n"
      "lifecycle:\n"
      "  continuity:\n"
      "    mode: make_before_break\n"
      "  decay:\n"
      "    enabled: true\n"
      "    stabilize_before_decay: 10m\n"
      "    remove_unused_clones: true\n"
      "    preserve_primary: true\n\n"
      "operations:\n"
      "  control:\n"
      "    adaptation_enabled: true\n"
      "    economics_enabled: true\n"
      "    profile_rebinding_enabled: true\n"
      "    freeze_reflex: false\n"
      "    freeze_profile_rebind: false\n"
      "    freeze_preemption: false\n"
      "    freeze_overcommit: false\n"
      "    freeze_on_unresolved_drift: true\n\n");
}

// Appends one list entry for workload i, indented to sit under the "workloads:" heading that the
// caller has already written. The index alone decides the shape, the name and the port, so other
// sections can work out the same values without looking anything up.
void workload(std::string& o, int i) {
  const std::string name = workloadName(i);
  // Keeps the port between 20000 and 59999, below the 65535 limit. Ports are distinct for the
  // first 40000 workloads and then repeat: 40000 gets 20000 again, as workload 0 did. network()
  // repeats this formula for its allowances, so a change here must be made there too.
  const int port = 20000 + (i % 40000);
  switch (i % kShapeCount) {
    case kEngine:
      // The name and the port each appear twice, and the arguments follow the placeholders in
      // order: name, port, name, port. The format reaches snprintf through a parameter, so a
      // mismatch between a placeholder and its argument is easy to miss when lines are added or
      // moved.
      put(o,
          "  - name: %s\n"
          "    kind: container\n"
          "    type: oci\n"
          "    image: registry.ai.example.internal/serving/vllm-openai:v0.6.3\n"
          "    command: [python3, -m, vllm.entrypoints.openai.api_server]\n"
          "    args:\n"
          "      - --model=/models/llama-3.1-70b-instruct\n"
          "      - --tensor-parallel-size=4\n"
          "      - --port=%d\n"
          "    env:\n"
          "      CUDA_VISIBLE_DEVICES: \"0,1,2,3\"\n"
          "      NCCL_IB_HCA: mlx5_0\n"
          "      NCCL_SOCKET_IFNAME: eth0\n"
          "      VLLM_ATTENTION_BACKEND: FLASH_ATTN\n"
          "    labels:\n"
          "      app: %s\n"
          "      model: llama-3.1-70b-instruct\n"
          "    ports:\n"
          "      - {name: http, port: %d, protocol: tcp}\n"
          "      - {name: metrics, port: 9400, protocol: tcp}\n"
          "    health:\n"
          "      type: http\n"
          "      endpoint: /health\n"
          "      interval: 10s\n"
          "      timeout: 3s\n"
          "    resources:\n"
          "      cpu: \"8\"\n"
          "      memory: 96Gi\n"
          "      gpu: \"1\"\n"
          "      disk: 200Gi\n\n",
          name.c_str(), port, name.c_str(), port);
      break;
    case kEmbedding:
      put(o,
          "  - name: %s\n"
          "    kind: container\n"
          "    type: oci\n"
          "    image: registry.ai.example.internal/serving/text-embeddings-inference:1.5\n"
          "    command: [text-embeddings-router]\n"
          "    args:\n"
          "      - --model-id=BAAI/bge-large-en-v1.5\n"
          "      - --port=%d\n"
          "    env:\n"
          "      RUST_LOG: info\n"
          "      HF_HUB_OFFLINE: \"1\"\n"
          "    labels:\n"
          "      app: %s\n"
          "      model: bge-large-en-v1.5\n"
          "    ports:\n"
          "      - {name: http, port: %d, protocol: tcp}\n"
          "    health:\n"
          "      type: http\n"
          "      endpoint: /health\n"
          "      interval: 10s\n"
          "      timeout: 2s\n"
          "    resources:\n"
          "      cpu: \"4\"\n"
          "      memory: 32Gi\n"
          "      gpu: \"1\"\n"
          "      disk: 50Gi\n\n",
          name.c_str(), port, name.c_str(), port);
      break;
    case kGateway:
      // The port appears only in the ports list here, since the command line takes a configuration
      // file instead of a port. The arguments are therefore name, name, port, unlike the engine
      // and embedding cases.
      put(o,
          "  - name: %s\n"
          "    kind: gateway\n"
          "    type: envoy\n"
          "    image: docker.io/envoyproxy/envoy:v1.31.2\n"
          "    command: [envoy]\n"
          "    args: [-c, /etc/envoy/envoy.yaml, --concurrency, \"2\"]\n"
          "    env:\n"
          "      ENVOY_UID: \"101\"\n"
          "    labels:\n"
          "      app: %s\n"
          "    ports:\n"
          "      - {name: https, port: %d, protocol: tcp}\n"
          "      - {name: admin, port: 9901, protocol: tcp}\n"
          "    health:\n"
          "      type: http\n"
          "      endpoint: /ready\n"
          "      interval: 5s\n"
          "      timeout: 1s\n"
          "    resources:\n"
          "      cpu: \"2\"\n"
          "      memory: 4Gi\n\n",
          name.c_str(), name.c_str(), port);
      break;
    case kCache:
      // The port is needed three times: for the server argument, the declared port and the TCP
      // health endpoint. The three must stay equal, or the health check would probe a port the
      // server was not told to use.
      put(o,
          "  - name: %s\n"
          "    kind: cache\n"
          "    type: redis\n"
          "    image: docker.io/library/redis:7.4-alpine\n"
          "    command: [redis-server]\n"
          "    args: [--port, \"%d\", --maxmemory, 8gb, --maxmemory-policy, allkeys-lru]\n"
          "    labels:\n"
          "      app: %s\n"
          "    ports:\n"
          "      - {name: redis, port: %d, protocol: tcp}\n"
          "    health:\n"
          "      type: tcp\n"
          "      endpoint: \"127.0.0.1:%d\"\n"
          "      interval: 5s\n"
          "      timeout: 1s\n"
          "    resources:\n"
          "      cpu: \"2\"\n"
          "      memory: 10Gi\n\n",
          name.c_str(), port, name.c_str(), port, port);
      break;
    // With a non-negative index the only remainder left is 4, kAgent. This shape is a plain
    // process, so it has no image or type, and its health check runs a command instead of probing
    // the port.
    default:
      put(o,
          "  - name: %s\n"
          "    kind: process\n"
          "    command: [/usr/bin/dcgm-exporter]\n"
          "    args: [--collectors=/etc/dcgm-exporter/default-counters.csv, \"--address=:%d\"]\n"
          "    labels:\n"
          "      app: %s\n"
          "    ports:\n"
          "      - {name: metrics, port: %d, protocol: tcp}\n"
          "    health:\n"
          "      type: exec\n"
          "      command: [/usr/bin/dcgmi, discovery, -l]\n"
          "      interval: 30s\n"
          "      timeout: 5s\n"
          "    resources:\n"
          "      cpu: \"1\"\n"
          "      memory: 1Gi\n\n",
          name.c_str(), port, name.c_str(), port);
      break;
  }
}

void resources(std::string& o, int n) {
  // Rounds n up to a multiple of 8 with integer division: 1 to 8 workloads give 8 devices, 9 give
  // 16, and 0 gives 0. The value sets both the length of the device list and the count written
  // after it, so the two agree.
  const int gpus = 8 * ((n + 7) / 8);
  // Totals grow with n: 10 workloads give 80 CPUs, 1280Gi of memory and 1 + 10 / 4 = 3Ti of
  // storage, where the leading 1 keeps storage above zero for small n. The text stops inside an
  // open bracket, which the loop fills and the next call closes.
  put(o,
      "resources:\n"
      "  cpu: %d\n"
      "  memory: %dGi\n"
      "  storage: %dTi\n"
      "  nic_bw: 3200Gbps\n"
      "  gpu:\n"
      "    device_ids: [",
      8 * n, 128 * n, 1 + n / 4);
  // The first device is written without a comma, so the list has no leading or trailing separator.
  // Sixteen devices run from 0 to 15; with no devices the brackets close around nothing.
  for (int d = 0; d < gpus; ++d) put(o, d == 0 ? "%d" : ", %d", d);
  put(o,
      "]\n"
      "    count: %d\n"
      "    class: datacenter\n"
      "    model: H100-SXM5-80GB\n"
      "    mode: fair_share\n"
      "    mig_profile: 3g.40gb\n"
      "    cgroup_path: /sys/fs/cgroup/vorn.slice/bench-fabric\n"
      "    max_shared_per_gpu: 2\n"
      "    weight: 10\n"
      "    priority: 50\n"
      "    preemptible: false\n"
      "    labels:\n"
      "      nvlink: nvswitch-gen4\n"
      "      driver: \"550.90.07\"\n"
      "    profiles:\n"
      "      - name: h100-sxm-full\n"
      "        class: datacenter\n"
      "        model: H100-SXM5-80GB\n"
      "        memory_gb: 80\n"
      "        mode: dedicated\n"
      "        pool: hot\n"
      "        cost_tier: premium\n"
      "        relative_cost_index: \"1.00\"\n"
      "        minimum_productive_utilization_pct: 60\n"
      "        labels: {nvlink: \"true\"}\n"
      "      - name: h100-mig-3g40\n"
      "        class: datacenter\n"
      "        model: H100-SXM5-80GB\n"
      "        memory_gb: 40\n"
      "        mode: mig\n"
      "        pool: shared\n"
      "        cost_tier: standard\n"
      "        relative_cost_index: \"0.45\"\n"
      "        minimum_productive_utilization_pct: 50\n"
      "        labels: {mig_profile: 3g.40gb}\n"
      "      - name: l40s-shared\n"
      "        class: datacenter\n"
      "        model: L40S-48GB\n"
      "        memory_gb: 48\n"
      "        mode: shared\n"
      "        pool: overflow\n"
      "        cost_tier: economy\n"
      "        relative_cost_index: \"0.30\"\n"
      "        minimum_productive_utilization_pct: 40\n"
      "    claims:\n",
      gpus);
  // One claim per workload. The profile names used here must be among the profiles declared just
  // above, and the workload name must match its entry.
  for (int i = 0; i < n; ++i) {
    const std::string name = workloadName(i);
    const bool full = i % 2 == 0;
    // Spreads priorities over 20 to 94. Because 7 and 75 share no factor, 75 consecutive workloads
    // get 75 different values before the pattern repeats: 10 gives 90, 11 gives 77 % 75 + 20 = 22.
    // policy() computes the same expression, so both have to change together or the sections
    // disagree about a workload.
    const int priority = 20 + (i * 7) % 75;
    // Parity, not the workload shape, picks the profile set, limits and continuity label; even the
    // latency key is a %s argument. Workload 3 asks for count 2 of h100-mig-3g40 with l40s-shared
    // as the alternative, has priority 41, so is reclaimable, and gets 45 percent, 0.00005 and an
    // embedding limit of 40 ms.
    put(o,
        "      - workload: %s\n"
        "        count: %d\n"
        "        preferred_profile: %s\n"
        "        acceptable_profiles: [%s]\n"
        "        priority: %d\n"
        "        reclaimable: %s\n"
        "        minimum_productive_utilization_pct: %d\n"
        "        maximum_cost_per_successful_request: \"%s\"\n"
        "        %s: %d\n"
        "        labels: {continuity: %s}\n",
        name.c_str(), 1 + i % 2, full ? "h100-sxm-full" : "h100-mig-3g40",
        full ? "h100-sxm-full, h100-mig-3g40" : "h100-mig-3g40, l40s-shared", priority,
        priority < 50 ? "true" : "false", full ? 60 : 45, full ? "0.0008" : "0.00005",
        full ? "maximum_inference_latency_p99_ms" : "maximum_embedding_latency_p99_ms", full ? 120 : 40, full ? "make_before_break" : "snapshot_and_restore");
  }
  // Closes the section with settings that do not depend on n, then adds placement and bindings.
  // Some values refer back to other text: the fallback profile is one of the declared profiles,
  // and the interface mlx5_0 is repeated in the nic, roce and affinity parts, so renaming one
  // means renaming the others.
  put(o,
      "    sharing:\n"
      "      model: weighted_time_slice\n"
      "      guaranteed_share_pct: 25\n"
      "      max_claims_per_gpu: 2\n"
      "      weight: 10\n"
      "      priority: 50\n"
      "      burst_allowed: true\n"
      "      burst_ceiling_pct: 80\n"
      "      abuse_threshold_pct: 95\n"
      "      memory_headroom_pct: 10\n"
      "    overcommit:\n"
      "      allowed: true\n"
      "      maximum_ratio: \"1.5\"\n"
      "      reject_when_vram_above_pct: 90\n"
      "      reject_when_queue_depth_above_pct: 85\n"
      "      protect_priority_at_or_above: 80\n"
      "      reclaim_priority_below: 30\n"
      "      drain_before_reclaim: true\n"
      "      checkpoint_before_reclaim: true\n"
      "      preserve_lineage: true\n"
      "    economics:\n"
      "      objective: minimize_cost_per_successful_request\n"
      "      maximum_accelerator_cost_per_hour: \"98.32\"\n"
      "      maximum_cost_per_successful_request: \"0.0008\"\n"
      "      minimum_accelerator_roi_score: \"1.4\"\n"
      "      minimum_productive_utilization_pct: 55\n"
      "      maximum_idle_ratio_pct: 20\n"
      "      maximum_stranded_capacity_pct: 10\n"
      "      prefer_lower_cost_profile_when_objectives_met: true\n"
      "      prefer_higher_performance_profile_when_objectives_missed: true\n"
      "    reclaim:\n"
      "      mode: graceful\n"
      "      victim_priority_below: 30\n"
      "      drain_before_reclaim: true\n"
      "      checkpoint_before_reclaim: true\n"
      "      preserve_lineage: true\n"
      "      prefer_rebind_over_stop: true\n"
      "      fallback_profile: l40s-shared\n"
      "  nic:\n"
      "    name: mlx5_0\n"
      "    class: connectx-7\n"
      "    fabric: roce-v2\n"
      "    locality: rail-aligned\n"
      "    min_bw_gbps: 400\n"
      "    binding_policy: exclusive\n"
      "    priority: 7\n"
      "    labels:\n"
      "      pcie_switch: plx-0\n"
      "      rail: \"0\"\n"
      "  roce:\n"
      "    interface: mlx5_0\n"
      "    priority: 3\n"
      "    qp_count: 128\n"
      "    gid_index: 3\n"
      "    mode: dedicated\n"
      "    pin_base_path: /sys/fs/bpf/vorn/roce\n"
      "    preemptible: false\n"
      "    labels:\n"
      "      pfc_priority: \"3\"\n"
      "      ecn: enabled\n\n"
      "placement:\n"
      "  zone: us-east-2a\n"
      "  rack: b14\n"
      "  hostname: gpu-node-b14-07\n"
      "  tier: gold\n\n"
      "bindings:\n"
      "  gpu_affinity: [nvlink-domain-0, nvlink-domain-1]\n"
      "  nic_affinity: [mlx5_0, mlx5_1]\n"
      "  namespace: ai-serving-prod\n"
      "  cgroup_slice: vorn-gpu-fabric.slice\n\n");
}

// Policy entries: every workload gets a priority, and every fifth one each of the placement
// kinds, so the policy section grows linearly with N.
void policy(std::string& o, int n) {
  // Writes a heading and then calls entry for 0, 5, 10 and so on; the callback appends its own
  // line to the same string. Twelve workloads give three entries per group. With none, the heading
  // is still written and has nothing under it.
  auto group = [&](const char* kind, auto&& entry) {
    put(o, "  %s:\n", kind);
    for (int i = 0; i < n; i += 5) entry(i);
  };
  put(o, "policy:\n");
  // Every index here is a multiple of five, so the entry always names an llm-engine workload. The
  // same holds for "require" and "avoid" below, which keeps the three consistent: full H100 bound,
  // H100 model required, L40S avoided.
  group("bind", [&](int i) {
    put(o, "    - {target: gpu.profile, value: h100-sxm-full, workload: %s}\n", workloadName(i).c_str());
  });
  group("affinity", [&](int i) {
    // Three places after an engine comes a kv-cache workload, so engine 0 is paired with cache 3.
    // Near the end the partner may not exist: with 7 workloads, 5 + 3 is out of range and the
    // index falls back to 5, so the list never names an undeclared workload.
    const int j = i + 3 < n ? i + 3 : i;
    // The domain number alternates between 0 and 1 from one group entry to the next: index 0 gives
    // 0, 5 gives 1, 10 gives 0. These are the two domains listed under gpu_affinity.
    put(o, "    - {target: nvlink_domain, value: nvlink-domain-%d, workloads: [%s, %s]}\n", (i / 5) % 2,
        workloadName(i).c_str(), workloadName(j).c_str());
  });
  group("anti_affinity", [&](int i) {
    // The neighbour of an engine is an embedding-service workload, under the same bound check as
    // above: with 6 workloads, index 5 has no successor and is used itself.
    const int j = i + 1 < n ? i + 1 : i;
    put(o, "    - {target: failure_domain, value: rack, workloads: [%s, %s]}\n", workloadName(i).c_str(),
        workloadName(j).c_str());
  });
  put(o, "  enforce:\n    - {target: tenant_isolation, value: strict}\n");
  group("require", [&](int i) {
    put(o, "    - {target: gpu.model, value: H100-SXM5-80GB, workload: %s}\n", workloadName(i).c_str());
  });
  group("prefer", [&](int i) {
    // Moves the entry to the embedding workload beside the engine, so the MIG preference does not
    // fall on the workload bound to the full profile. Only when the engine is the last workload
    // does the index stay on it.
    const int j = i + 1 < n ? i + 1 : i;
    put(o, "    - {target: gpu.profile, value: h100-mig-3g40, workload: %s}\n", workloadName(j).c_str());
  });
  group("avoid", [&](int i) {
    put(o, "    - {target: gpu.profile, value: l40s-shared, workload: %s}\n", workloadName(i).c_str());
  });
  put(o, "  priority:\n");
  for (int i = 0; i < n; ++i) {
    // Must stay the same expression as in the claims of resources(), which write this priority for
    // the same workload.
    const int priority = 20 + (i * 7) % 75;
    // The limit matches protect_priority_at_or_above in the overcommit section. Protected
    // workloads need a params map and are written as a block; the others fit on one line. Workload
    // 9 gets 20 + 63 = 83 and is protected, workload 8 gets 76 and is not.
    if (priority >= 80) {
      put(o,
          "    - target: workload\n"
          "      value: %d\n"
          "      workload: %s\n"
          "      params: {protect_from_reclaim: true}\n",
          priority, workloadName(i).c_str());
    } else {
      put(o, "    - {target: workload, value: %d, workload: %s}\n", priority, workloadName(i).c_str());
    }
  }
  put(o,
      "  fair_share:\n"
      "    - target: gpu.pool\n"
      "      value: shared\n"
      "      params: {weight: 3}\n"
      "  overcommit:\n"
      "    - {target: gpu.overcommit, value: \"1.5\"}\n"
      "  economics:\n"
      "    - {target: gpu.cost_per_hour, value: \"98.32\"}\n");
  group("preemption", [&](int i) {
    const int j = i + 1 < n ? i + 1 : i;
    put(o, "    - {target: workload, value: priority-below-30, workload: %s}\n", workloadName(j).c_str());
  });
  put(o,
      "\npolicies:\n"
      "  rules:\n"
      "    - kind: reclaim\n"
      "      target: gpu\n"
      "      action: graceful_reclaim\n"
      "      params:\n"
      "        fallback_profile: l40s-shared\n"
      "        drain_timeout: 120s\n");
  // Covers only even workloads, so this list grows by one rule for every two of them. The mode
  // alternates within that half: 0 and 4 get make_before_break, 2 and 6 get snapshot_and_restore.
  for (int i = 0; i < n; i += 2) {
    put(o,
        "    - kind: requirement\n"
        "      target: continuity\n"
        "      action: require\n"
        "      workload: %s\n"
        "      params:\n"
        "        mode: %s\n",
        workloadName(i).c_str(), i % 4 == 0 ? "make_before_break" : "snapshot_and_restore");
  }
  put(o, "\n");
}

// Network intent: one ACL allowance and one layer-3/4 allowance per workload, on its port.
void network(std::string& o, int n) {
  // The text ends on the open "allow:" list, so the per-workload entries have to follow directly.
  // The fixed entry and the deny list come after the loop for the same reason.
  put(o,
      "network:\n"
      "  topology:\n"
      "    locality: us-east-2a/hall-b\n"
      "    vpc: vpc-ai-serving-prod\n"
      "    labels:\n"
      "      fabric: roce-v2\n"
      "      rails: \"8\"\n"
      "    subnets:\n"
      "      gpu-data: 10.40.0.0/16\n"
      "      kv-cache: 10.40.8.0/24\n"
      "      mgmt: 10.41.0.0/20\n"
      "  cidr_policy:\n"
      "    ingress_allow: [10.0.0.0/8]\n"
      "    egress_allow: [10.40.0.0/14]\n"
      "    deny: [169.254.169.254/32]\n"
      "    default_egress: deny\n"
      "  acl:\n"
      "    allow:\n");
  for (int i = 0; i < n; ++i) {
    const int port = 20000 + (i % 40000);
    put(o,
        "      - from_cidrs: [10.0.0.0/8]\n"
        "        to_cidrs: [10.40.%d.%d/32]\n"
        "        proto: tcp\n"
        "        ports: [%d]\n"
        "        namespaces: [ai-serving-prod]\n"
        "        labels: [\"app=%s\"]\n"
        "        policy_id: \"%d\"\n",
        (i / 250) % 256, 1 + i % 250, port, workloadName(i).c_str(), 5000 + i);
  }
  // This fixed entry uses "from", "to" and "port_ranges", where the generated ones use
  // "from_cidrs", "to_cidrs" and "ports", so a contract contains both spellings of an ACL entry.
  put(o,
      "      - from: [10.40.0.0/16]\n"
      "        to: [10.40.8.0/24]\n"
      "        proto: tcp\n"
      "        port_ranges:\n"
      "          - {start: 6379, end: 6380}\n"
      "        policy_id: \"4101\"\n"
      "    deny:\n"
      "      - to_cidrs: [169.254.169.254/32]\n"
      "        proto: any\n"
      "        policy_id: \"4199\"\n"
      "  l7_policy:\n"
      "    sni_allow: [api.inference.ai.example.com]\n"
      "    http_path_allow: [/v1/chat/completions, /v1/embeddings, /v1/models]\n"
      "    dns_allow: [models.ai.example.internal]\n"
      "  route_intent:\n"
      "    destination: 10.40.0.0/16\n"
      "    mode: ecmp\n"
      "    expected_next_hops: [10.40.255.1, 10.40.255.2, 10.40.255.3, 10.40.255.4]\n"
      "    preferred_path_set: rail-a\n"
      "    backup_path_set: rail-b\n"
      "    max_ecmp_width: 8\n"
      "    asymmetry_tolerance_pct: 15\n"
      "  bgp_expectation:\n"
      "    local_asn: 64512\n"
      "    peer_asn: 64601\n"
      "    accepted_communities: [\"64512:100\", \"64512:200\"]\n"
      "    required_community: \"64512:100\"\n"
      "    reject_communities: [\"65535:666\"]\n"
      "    max_route_change_rate_per_min: 30\n"
      "  allow:\n");
  // Packs workloads into entries of ten, which exercises long inline lists instead of many short
  // entries. With 23 workloads the entries cover 0 to 9, 10 to 19 and 20 to 22.
  for (int i = 0; i < n; i += 10) {
    // Cuts the final group at n, so neither list below names a workload that was not generated.
    const int last = i + 10 < n ? i + 10 : n;
    put(o, "    - to_cidrs: [10.40.0.0/16]\n      proto: tcp\n      ports: [");
    // The ports and the names are two separate lists built over the same range in the same order,
    // so the third port belongs to the third name. The first element goes without a comma, as in
    // the device list.
    for (int j = i; j < last; ++j) put(o, j == i ? "%d" : ", %d", 20000 + (j % 40000));
    put(o, "]\n      to: [");
    for (int j = i; j < last; ++j) put(o, j == i ? "%s" : ", %s", workloadName(j).c_str());
    put(o, "]\n");
  }
  put(o,
      "\nsecurity:\n"
      "  enforce: true\n"
      "  boundary: tenant-ai-serving\n"
      "  policy_domain: ai-platform-prod\n"
      "  l3_l4:\n"
      "    allow:\n");
  for (int i = 0; i < n; ++i) {
    put(o, "      - {proto: tcp, ports: [%d], to_cidrs: [10.40.%d.%d/32]}\n", 20000 + (i % 40000),
        (i / 250) % 256, 1 + i % 250);
  }
  put(o,
      "    deny:\n"
      "      - {proto: tcp, ports: [22], to_cidrs: [0.0.0.0/0]}\n"
      "  dns:\n"
      "    allow_fqdns: [models.ai.example.internal, registry.ai.example.internal]\n"
      "    deny_fqdns: [\"*.pastebin.com\"]\n"
      "  l7:\n"
      "    allow:\n"
      "      - {sni: api.inference.ai.example.com, alpn: h2, method: POST, path: /v1/chat/completions}\n"
      "      - {sni: api.inference.ai.example.com, alpn: h2, method: POST, path: /v1/embeddings}\n"
      "  drops:\n"
      "    - {name: egress-default-deny, match: \"dst not in 10.40.0.0/14\"}\n"
      "    - {name: ssh-deny, match: \"tcp dport 22\"}\n\n");
}

// The fixed fabric observables, then one queue metric, baseline and drift per workload.
void telemetry(std::string& o, int n) {
  put(o,
      "telemetry:\n"
      "  metrics:\n"
      "    - {name: gpu_utilization, id: 1001, kind: gauge, source: dcgm, scope: gpu, domain: compute}\n"
      "    - {name: gpu_memory_used_pct, id: 1002, kind: gauge, source: dcgm, scope: gpu, domain: compute}\n"
      "    - {name: inference_p99_ms, id: 1101, kind: histogram, source: gateway, scope: workload, domain: serving}\n"
      "    - {name: cost_per_successful_request, id: 1201, kind: gauge, source: billing-exporter, scope: vorn, domain: economics}\n"
      "    - {name: bandwidth, id: 1301, kind: gauge, source: mlx5, scope: nic, domain: network}\n"
      "    - {name: packet_loss, id: 1302, kind: ratio, source: mlx5, scope: nic, domain: network}\n"
      "    - {name: drop_packets, id: 1303, source: ebpf-drops, scope: vorn, domain: security}\n");
  for (int i = 0; i < n; ++i) {
    // Generated ids start at 100000, well above the fixed 1001 to 1303 and 2001 to 2003, so an
    // added workload cannot take the id of a fabric observable. The source field holds the
    // workload name and so ties the metric to its owner.
    put(o, "    - {name: %s, id: %d, kind: gauge, source: %s, scope: workload, domain: serving}\n",
        metricName(i).c_str(), 100000 + i, workloadName(i).c_str());
  }
  put(o,
      "  signals:\n"
      "    - {name: gpu_healthy, id: 2001, kind: boolean, source: dcgm-health, scope: gpu, domain: compute}\n"
      "    - {name: nic_link_up, id: 2002, kind: boolean, source: rdma-core, scope: nic, domain: network}\n"
      "    - {name: peer_intent_mismatch, id: 2003, kind: derived, source: bgp-observer, scope: fabric, domain: network}\n"
      "  baselines:\n"
      "    - {signal: gpu_utilization, expect: \"55%% to 85%% sustained\"}\n"
      "    - {signal: inference_p99_ms, expect: \"< 120\"}\n"
      "    - {signal: packet_loss, expect: \"< 0.01\"}\n"
      "    - {signal: nic_link_up, expect: \"== true\"}\n"
      "    - {signal: cost_per_successful_request, expect: \"<= 0.0008\"}\n");
  // The queue thresholds form a ladder: below 32 is the baseline, above 64 is drift and also
  // triggers the clone rule, above 128 is one of the throttle conditions.
  for (int i = 0; i < n; ++i) put(o, "    - {signal: %s, expect: \"< 32\"}\n", metricName(i).c_str());
  // These two drifts are shared by the whole fabric. reflex() tests them by name, fabric_degraded
  // for migrate rules and cost_overrun for restore rules, so they must keep these names.
  put(o,
      "  drift:\n"
      "    cost_overrun:\n"
      "      when: \"cost_per_successful_request > 0.0008\"\n"
      "      for: 30m\n"
      "      severity: warning\n"
      "      domain: economics\n"
      "    fabric_degraded:\n"
      "      when: \"packet_loss > 0.5 OR bandwidth < 2400 OR nic_link_up == false\"\n"
      "      for: 2m\n"
      "      severity: critical\n"
      "      domain: network\n");
  for (int i = 0; i < n; ++i) {
    // Hold times cycle through 1 to 15 minutes and every third workload is critical, so
    // neighbouring drifts differ: 4 gives 5m and warning, 15 gives 1m and critical. The first
    // clause uses the workload's own metric, while the latency clause is the same for all.
    put(o,
        "    %s:\n"
        "      when: \"%s > 64 OR inference_p99_ms > 150\"\n"
        "      for: %dm\n"
        "      severity: %s\n"
        "      domain: serving\n",
        driftName(i).c_str(), metricName(i).c_str(), 1 + i % 15, i % 3 == 0 ? "critical" : "warning");
  }
  put(o, "\n");
}

// Two rules per workload: a scoped one (restart or profile rebind), then a movement one
// (clone, migrate, reroute, throttle, snapshot-restore) or, every sixth workload, a decay.
void reflex(std::string& o, int n) {
  // The text ends on the open "rules:" list that the loop fills. The ids here are fixed words,
  // while the generated ids end in a padded workload number, so the two cannot collide.
  put(o,
      "reflex:\n"
      "  continuity: mbb\n"
      "  labels:\n"
      "    owner: ai-platform-sre\n"
      "    change_ticket: CHG-20931\n"
      "  safety:\n"
      "    require_fresh_evidence: true\n"
      "    max_evaluation_lag: 15s\n"
      "    stop_on_oscillation: true\n"
      "    freeze_on_unresolved_drift: 30m\n"
      "  demo:\n"
      "    on_command: [drain, rebalance, fail over]\n"
      "    on_command_rules:\n"
      "      - id: operator-failover\n"
      "        command: Fail Over\n"
      "        do: migrate\n"
      "        meta:\n"
      "          reason: operator-initiated failover to the backup rail\n"
      "    on_timer:\n"
      "      - {id: drift-sweep, every: 30s, do: evaluate_drift}\n"
      "      - {id: economics-report, every: 5m, do: report_economics}\n"
      "  rules:\n");
  // Each pass appends exactly two rules for one workload. Six is even, so the two choices are
  // linked: even workloads pair restart with clone, reroute or restore, and odd ones pair rebind
  // with migrate, throttle or decay. Workload 7 yields rebind-w00007 and migrate-w00007.
  for (int i = 0; i < n; ++i) {
    const std::string w = workloadName(i);
    const std::string metric = metricName(i);
    const std::string drift = driftName(i);
    // Restart waits on the shared gpu_healthy signal and names its action with "do", while rebind
    // waits on the workload's own drift and names its action under "then". Both ways of writing a
    // rule therefore occur in the contract.
    if (i % 2 == 0) {
      put(o,
          "    - id: restart-w%05d\n"
          "      when: gpu_healthy == false\n"
          "      for: 30s\n"
          "      do: restart\n"
          "      then:\n"
          "        params:\n"
          "          workload: %s\n"
          "      meta:\n"
          "        intent.type: scoped\n"
          "        intent.scope: workload\n"
          "        intent.target: %s\n"
          "        intent.action: restart\n"
          "        continuity: disruptive\n"
          "        reason: an unhealthy GPU is recovered in place\n\n",
          i, w.c_str(), w.c_str());
    } else {
      put(o,
          "    - id: rebind-w%05d\n"
          "      when: %s\n"
          "      then:\n"
          "        action: rebind_profile\n"
          "        params:\n"
          "          workload: %s\n"
          "          target_profile: h100-sxm-full\n"
          "      meta:\n"
          "        intent.type: scoped\n"
          "        intent.scope: gpu_profile\n"
          "        continuity: mbb\n"
          "        reason: the workload returns to full H100s while the current binding keeps serving\n\n",
          i, drift.c_str(), w.c_str());
    }
    if (i % 6 == 5) {
      put(o,
          "    - id: decay-w%05d\n"
          "      when: %s\n"
          "      for: 20m\n"
          "      do: decay\n"
          "      then:\n"
          "        params:\n"
          "          workload: %s\n"
          "          fallback_profile: l40s-shared\n"
          "      meta:\n"
          "        continuity: make_before_break\n"
          "        reason: idle clones are retired once the primary is stable\n\n",
          i, drift.c_str(), w.c_str());
      // Needed to keep the count at two rules per workload. Without it, a remainder of 5 would
      // reach the switch as 5 % 5 = 0 and add a clone rule beside the decay.
      continue;
    }
    // Only remainders 0 to 4 get this far, so the second modulo leaves them unchanged and each
    // maps to one movement rule.
    switch (i % 6 % 5) {
      case 0:
        // The hold time is written inside the condition here, as "for 2m", where most other rules
        // use a separate "for:" key.
        put(o,
            "    - id: clone-w%05d\n"
            "      when: %s > 64 for 2m\n"
            "      do: clone\n"
            "      then:\n"
            "        params:\n"
            "          workload: %s\n"
            "          replicas: 1\n"
            "      meta:\n"
            "        continuity: make_before_break\n"
            "        reason: a second replica is ready before traffic is split\n\n",
            i, metric.c_str(), w.c_str());
        break;
      case 1:
        put(o,
            "    - id: migrate-w%05d\n"
            "      when: fabric_degraded == true\n"
            "      for: 1m\n"
            "      then:\n"
            "        action: migrate\n"
            "        params:\n"
            "          workload: %s\n"
            "          target_profile: h100-mig-3g40\n"
            "      meta:\n"
            "        continuity: snapshot_and_restore\n"
            "        reason: the workload moves off the degraded rail from a snapshot\n\n",
            i, w.c_str());
        break;
      case 2:
        put(o,
            "    - id: reroute-w%05d\n"
            "      when: peer_intent_mismatch == true\n"
            "      do: reroute\n"
            "      then:\n"
            "        params:\n"
            "          workload: %s\n"
            "          path_set: rail-b\n"
            "      meta:\n"
            "        continuity: mbb\n"
            "        reason: traffic leaves a peer whose routing intent disagrees\n\n",
            i, w.c_str());
        break;
      case 3:
        // The condition is split over "when" and "and": the fabric's drop counter together with
        // this workload's own queue metric. The argument order is therefore index, metric, name.
        put(o,
            "    - id: throttle-w%05d\n"
            "      when: drop_packets > 5000\n"
            "      and: %s > 128\n"
            "      for: 30s\n"
            "      do: throttle\n"
            "      then:\n"
            "        params:\n"
            "          workload: %s\n"
            "      meta:\n"
            "        reason: the workload sheds load while the fabric drops packets\n\n",
            i, metric.c_str(), w.c_str());
        break;
      // Reached only for remainder 4, such as workloads 4 and 10. The target is the same L40S
      // profile that resources() declares and uses as its reclaim fallback.
      default:
        put(o,
            "    - id: restore-w%05d\n"
            "      when: cost_overrun == true\n"
            "      for: 10m\n"
            "      do: snapshot_restore\n"
            "      then:\n"
            "        params:\n"
            "          workload: %s\n"
            "          target_profile: l40s-shared\n"
            "      meta:\n"
            "        intent.type: movement\n"
            "        continuity: snapshot_and_restore\n"
            "        reason: the workload restores onto cheaper L40S capacity when cost stays over budget\n\n",
            i, w.c_str());
        break;
    }
  }
}

// The light shape: a short fixed head, then per workload a short entry, a claim, a metric, a
// drift and two rules, each section gathered under its own heading.
std::string lightContract(int n) {
  std::string o;
  // Reserves an estimate up front so that the many small appends rarely have to move the buffer.
  // It is not a limit: longer output just makes the string grow. Converting n first does the
  // multiplication in size_t, so a large n does not overflow int.
  o.reserve(static_cast<size_t>(n) * 700 + 4096);
  put(o,
      "# Generated light benchmark fabric with %d workloads.\n\n"
      "vorn: bench-light-%d\n"
      "intent: serve inference on a shared GPU pool within latency objectives\n"
      "zone: us-east-2a\n"
      "role: inference\n"
      "lineage: bench/light/v1\n"
      "datacenter: use2-dc4\n"
      "continuity: make_before_break\n\n"
      "objectives:\n"
      "  latency:\n"
      "    inference_p99: 120ms\n\n"
      "workloads:\n",
      n, n);
  // Light names are short and unpadded, and do not use the name helpers above. The later loops
  // build the references by hand from the same index: w3 is the workload, q3 its metric and d3 its
  // drift. Image tags cycle through ten values, 1.0 to 1.9.
  for (int i = 0; i < n; ++i) {
    put(o,
        "  - name: w%d\n"
        "    kind: container\n"
        "    image: reg.local/w:1.%d\n"
        "    env: {SHARD: \"%d\"}\n"
        "    ports: [{name: http, port: %d}]\n"
        "    resources: {cpu: \"2\", memory: 8Gi, gpu: \"1\"}\n",
        i, i % 10, i, 20000 + i % 40000);
  }
  // The totals are the sums of the entries above: each workload asks for 2 CPUs, 8Gi and 1 GPU, so
  // 10 workloads give 20, 80Gi and 10. A change to the per-workload resources should be carried
  // over here.
  put(o,
      "\nresources:\n"
      "  cpu: %d\n"
      "  memory: %dGi\n"
      "  gpu:\n"
      "    count: %d\n"
      "    model: H100-SXM5-80GB\n"
      "    profiles:\n"
      "      - {name: full, model: H100-SXM5-80GB, memory_gb: 80, mode: dedicated}\n"
      "      - {name: half, model: H100-SXM5-80GB, memory_gb: 40, mode: mig}\n"
      "    claims:\n",
      2 * n, 8 * n, n);
  for (int i = 0; i < n; ++i) {
    // Even workloads start on "full" and odd ones on "half", the two profiles declared above. The
    // migrate rules below depend on this assignment.
    put(o, "      - {workload: w%d, count: 1, preferred_profile: %s}\n", i, i % 2 == 0 ? "full" : "half");
  }
  put(o,
      "\ntelemetry:\n"
      "  metrics:\n");
  for (int i = 0; i < n; ++i) {
    put(o, "    - {name: q%d, id: %d, kind: gauge, source: w%d, scope: workload}\n", i, 100000 + i, i);
  }
  put(o, "  drift:\n");
  for (int i = 0; i < n; ++i) {
    // Uses the same hold time and severity cycles as the full shape, but tests only the workload's
    // own queue metric.
    put(o, "    d%d: {when: \"q%d > 64\", for: %dm, severity: %s}\n", i, i, 1 + i % 15,
        i % 3 == 0 ? "critical" : "warning");
  }
  put(o,
      "\nreflex:\n"
      "  rules:\n");
  for (int i = 0; i < n; ++i) {
    // Both rules share the loop index. The migrate target is the opposite of the claimed profile,
    // so workload 4 moves from full to half and 5 from half to full; equal profiles would make the
    // move pointless. Migrate needs the queue above 64 through the drift, and decay needs it below
    // 1, so their queue conditions do not hold at the same moment.
    put(o,
        "    - {id: m%d, when: d%d, do: migrate, then: {params: {workload: w%d, target_profile: %s}},\n"
        "       meta: {intent.type: movement}}\n"
        "    - {id: y%d, when: q%d < 1 for 30m, do: decay, then: {params: {workload: w%d}},\n"
        "       meta: {intent.type: decay}}\n",
        i, i, i, i % 2 == 0 ? "half" : "full", i, i, i);
  }
  return o;
}

}  // namespace

namespace vorn::bench {

// The result depends only on n and shape, with no clock or random input, so repeated runs work on
// identical text. Any shape other than Light produces the full contract. With n = 0 the headings
// and fixed entries are still written, and the per-workload lists stay empty.
std::string GenerateContract(int n, ContractShape shape) {
  if (shape == ContractShape::Light) return lightContract(n);
  std::string out;
  // The same kind of estimate as in the light shape, with a larger allowance because a full
  // workload appears in many more sections.
  out.reserve(static_cast<size_t>(n) * 4096 + 32768);
  header(out, n);
  // The heading is written here because workload() emits a single entry and knows nothing of its
  // position. The calls that follow append to one string, so their order is the order of the
  // sections in the contract, and no other heading may come between this line and the loop.
  put(out, "workloads:\n");
  for (int i = 0; i < n; ++i) workload(out, i);
  resources(out, n);
  policy(out, n);
  network(out, n);
  telemetry(out, n);
  reflex(out, n);
  return out;
}

}  // namespace vorn::bench
