// The remote action bridge: the cloud announces a local action on the tenant
// stream, this desktop claims it when it is addressed here, runs its verb as
// a native command and posts the answer or the error text back.
import type { Clock, TimerHandle } from '../../clock';
import type { ManagedEventSource, ManagedEventSourceHandlers } from '../managed-event-source';
import type { DeviceRegistration, LocalActionClaim, LocalActionResult } from '../catalogue';
import { ApiError } from '../api-error';
import { failureText, isRecord, type Args } from './convert';
import type { Actor } from './machine-verbs';

export const LOG_PREFIX = '[action-bridge]';
export const DEVICE_ID_KEY = 'device_id';
export const REGISTER_EVERY_MS = 45_000;
/** A stream open registers again when the last registration is at least this old. */
export const REREGISTER_AFTER_MS = 20_000;
export const MAX_SEEN_REQUESTS = 500;
/** Waits before each new try of a result post that failed. */
export const RESULT_RETRY_DELAYS_MS: readonly number[] = [1_000, 2_000, 4_000];

export interface ActionBridgeDeps {
  readonly invoke: <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>;
  readonly cloud: {
    register(device: DeviceRegistration): Promise<unknown>;
    claim(handle: string): Promise<LocalActionClaim>;
    result(outcome: LocalActionResult): Promise<unknown>;
  };
  /** The name and platform word the cloud shows for this desktop. */
  readonly describeDevice: () => Promise<{ name: string; platform: string }>;
  readonly openStream: (address: () => string | null, handlers: ManagedEventSourceHandlers) => ManagedEventSource;
  readonly streamAddress: () => string | null;
  readonly runLocalAction: (verb: string, args: Args, actor: Actor) => Promise<unknown>;
  readonly clock: Clock;
  readonly randomId: () => string;
  readonly log: Pick<Console, 'info' | 'warn'>;
}

export interface Announcement {
  readonly request_id?: unknown;
  readonly device_id?: unknown;
  readonly handle?: unknown;
}

export interface ActionBridge {
  /**
   * Runs the bridge for one session: registers at once and every 45 s, and
   * listens on the session's stream. Answers the function that stops it; a
   * second start while running does nothing and answers a function that does nothing.
   */
  start(): () => void;
  getDeviceId(): Promise<string>;
  registerDevice(): Promise<void>;
  handleActionRequest(announcement: Announcement): Promise<void>;
}

const filled = (value: unknown): value is string => typeof value === 'string' && value !== '';

// Worth another try: the network, the cloud's own failures, "too many" and time-outs.
// Any other refusal (the action is unknown or already answered) would only repeat.
function mayRetry(error: unknown): boolean {
  if (!(error instanceof ApiError)) return true;
  return error.status >= 500 || error.status === 408 || error.status === 429;
}

export function createActionBridge(deps: ActionBridgeDeps): ActionBridge {
  let deviceId: Promise<string> | null = null;
  let lastRegistration = 0;
  let registering: Promise<void> | null = null;
  let started = false;
  // A Set keeps insertion order, so its first entry is the oldest.
  const seen = new Set<string>();

  async function lookUpDeviceId(): Promise<string> {
    const stored = await deps.invoke<string | null>('keychain_get', { key: DEVICE_ID_KEY }).catch(() => null);
    if (filled(stored)) return stored;
    const made = deps.randomId();
    await deps.invoke('keychain_set', { key: DEVICE_ID_KEY, value: made }).catch(() => {});
    return made;
  }

  // One lookup for all callers, so two first callers never make two ids.
  function getDeviceId(): Promise<string> {
    deviceId ??= lookUpDeviceId();
    return deviceId;
  }

  async function register(): Promise<void> {
    try {
      const [id, device] = await Promise.all([getDeviceId(), deps.describeDevice()]);
      await deps.cloud.register({ device_id: id, name: device.name, platform: device.platform });
      lastRegistration = deps.clock.now();
    } catch (error) {
      deps.log.warn(`${LOG_PREFIX} register failed:`, failureText(error));
    }
  }

  function registerDevice(): Promise<void> {
    registering ??= register().finally(() => {
      registering = null;
    });
    return registering;
  }

  function remember(requestId: string): boolean {
    if (seen.has(requestId)) return false;
    seen.add(requestId);
    if (seen.size > MAX_SEEN_REQUESTS) seen.delete(seen.values().next().value!);
    return true;
  }

  const pause = (ms: number) => new Promise<void>((resolve) => deps.clock.setTimeout(resolve, ms));

  async function postResult(outcome: LocalActionResult): Promise<void> {
    for (let attempt = 0; ; attempt += 1) {
      try {
        await deps.cloud.result(outcome);
        return;
      } catch (error) {
        const delay = RESULT_RETRY_DELAYS_MS[attempt];
        if (delay === undefined || !mayRetry(error)) {
          deps.log.warn(`${LOG_PREFIX} result POST failed:`, failureText(error));
          return;
        }
        await pause(delay);
      }
    }
  }

  async function handleActionRequest(announcement: Announcement): Promise<void> {
    const { request_id: requestId, device_id: target, handle } = announcement;
    if (!filled(requestId) || !filled(target) || !filled(handle)) return;
    if (target !== (await getDeviceId())) return;
    // Recorded before the claim: an announcement whose claim fails is not tried again.
    if (!remember(requestId)) return;
    let claim: LocalActionClaim;
    try {
      claim = await deps.cloud.claim(handle);
    } catch (error) {
      deps.log.warn(`${LOG_PREFIX} claim failed:`, failureText(error));
      return;
    }
    const claimed: unknown = claim;
    const fields = isRecord(claimed) ? claimed : {};
    const verb = typeof fields.verb === 'string' ? fields.verb : '';
    const args = isRecord(fields.args) ? fields.args : {};
    const actor = typeof fields.helper_name === 'string' ? fields.helper_name : null;
    let outcome: LocalActionResult;
    try {
      const result = await deps.runLocalAction(verb, args, actor);
      outcome = { request_id: requestId, result: result === undefined ? null : result, error: null };
    } catch (reason) {
      outcome = { request_id: requestId, result: null, error: failureText(reason) };
    }
    await postResult(outcome);
  }

  function onAnnouncement(event: MessageEvent): void {
    let data: unknown;
    try {
      data = JSON.parse(String(event.data));
    } catch {
      return;
    }
    if (isRecord(data)) void handleActionRequest(data);
  }

  function onOpen(): void {
    deps.log.info(`${LOG_PREFIX} connected`);
    if (lastRegistration === 0 || deps.clock.now() - lastRegistration >= REREGISTER_AFTER_MS) void registerDevice();
  }

  function start(): () => void {
    if (started) return () => {};
    started = true;
    // A new session is a new registration, however recent the last one was.
    lastRegistration = 0;
    void registerDevice();
    let timer: TimerHandle | null = null;
    const every = () => {
      timer = deps.clock.setTimeout(() => {
        void registerDevice();
        every();
      }, REGISTER_EVERY_MS);
    };
    every();
    const stream = deps.openStream(deps.streamAddress, {
      listeners: { local_action_request: onAnnouncement },
      onOpen,
    });
    let stopped = false;
    return () => {
      if (stopped) return;
      stopped = true;
      started = false;
      if (timer !== null) deps.clock.clearTimeout(timer);
      stream.close();
    };
  }

  return { start, getDeviceId, registerDevice, handleActionRequest };
}
