// Keeps the companions' local Claude Code sessions warm while the inference
// mode is "claude_code": the per-engine cache of session start data, the
// warm-ups at engine start, on the mode switch and for a new companion, the
// kills when the mode is left or a companion goes, and the compaction check.
// Every failure here goes to the console only.
import type { Clock } from '../../../lib/clock';
import { decodeClaims } from '../../../lib/cloud/session-token';
import type { ConnectionConfig, RunResult } from '../../../lib/native';
import type { StreamHandlers } from './event-routes';
import type { EngineModes, Payload } from './stream-context';
import { ownHandlers } from './stream-handlers';

export const MODE_CHANGED_EVENT = 'olvy-billing-mode-changed';
export const LOCAL_MODE = 'claude_code';
export const USAGE_ATTEMPTS = 3;
export const USAGE_RETRY_MS = 2_000;
/** A start token with less than this left to live is fetched again. */
export const TOKEN_MARGIN_MS = 60_000;

export interface SessionStartData {
  readonly system_prompt: string;
  readonly connection?: ConnectionConfig;
  readonly api_base_url: string;
  readonly jwt_token: string;
}

export interface UpkeepCloud {
  getUsage(): Promise<unknown>;
  listCompanions(): Promise<unknown>;
  sessionInit(companionId: string): Promise<unknown>;
  compactionBootstrap(companionId: string, conversationId?: string): Promise<unknown>;
}

export interface UpkeepNative {
  runPrompt(
    systemPrompt: string,
    userContent: string,
    messageId: string,
    connection?: ConnectionConfig,
    helperId?: string,
    turnContext?: string,
    apiBaseUrl?: string,
    jwtToken?: string,
  ): Promise<RunResult>;
  compactSession(
    helperId: string,
    summary: string,
    apiBaseUrl?: string,
    jwtToken?: string,
    conversationId?: string,
  ): Promise<boolean>;
  killSession(helperId: string): Promise<boolean>;
  getWarmSessions(): Promise<string[]>;
}

export interface SessionUpkeepDeps {
  readonly cloud: UpkeepCloud;
  readonly native: UpkeepNative;
  readonly clock: Clock;
  /** The engine's modes, shared with its stream handlers. */
  readonly modes: EngineModes;
  readonly isDesktop: boolean;
  readonly log: Pick<Console, 'log' | 'warn'>;
}

export interface SessionUpkeep {
  /** From the cache while its token has more than a minute to live, else `sessionInit`, stored. */
  sessionData(companionId: string): Promise<SessionStartData>;
  compactionCheck(
    pending: boolean,
    companionId: string | undefined,
    conversationId: string | undefined,
    apiBaseUrl: string,
    jwtToken: string,
  ): Promise<void>;
  warmUp(): Promise<void>;
  modeChanged(detail: unknown): Promise<void>;
  companionCreated(payload: Payload): Promise<void>;
  companionDeleted(payload: Payload): Promise<void>;
}

type Raw = Readonly<Record<string, unknown>>;
const record = (value: unknown): Raw =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Raw) : {};
const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const filled = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

interface Companion {
  readonly id: string;
  readonly name: string;
}

function startData(answer: unknown): SessionStartData {
  const raw = record(answer);
  const connection = record(raw.connection);
  return {
    system_prompt: text(raw.system_prompt),
    ...(typeof connection.mode === 'string' ? { connection: connection as unknown as ConnectionConfig } : {}),
    api_base_url: text(raw.api_base_url),
    jwt_token: text(raw.jwt_token),
  };
}

const failure = (result: RunResult) => result.error ?? 'the run did not succeed';

export function createSessionUpkeep(deps: SessionUpkeepDeps): SessionUpkeep {
  const { cloud, native, clock, modes, log } = deps;
  const cache = new Map<string, SessionStartData>();
  const compacting = new Set<string>();

  /** A token without a readable `exp` is taken as it is; the cloud will say if it is not. */
  function tokenUsable(token: string): boolean {
    const exp = decodeClaims(token)?.exp;
    return !(typeof exp === 'number' && Number.isFinite(exp) && exp * 1000 - clock.now() < TOKEN_MARGIN_MS);
  }

  function cached(companionId: string): SessionStartData | undefined {
    const entry = cache.get(companionId);
    return entry && tokenUsable(entry.jwt_token) ? entry : undefined;
  }

  const fetchStart = async (companionId: string) => startData(await cloud.sessionInit(companionId));

  async function sessionData(companionId: string): Promise<SessionStartData> {
    const entry = cached(companionId);
    if (entry) return entry;
    const fresh = await fetchStart(companionId);
    cache.set(companionId, fresh);
    return fresh;
  }

  const warmRun = (prefix: string, id: string, data: SessionStartData) =>
    native.runPrompt(
      data.system_prompt,
      '',
      `${prefix}-${id}`,
      data.connection,
      id,
      undefined,
      data.api_base_url,
      data.jwt_token,
    );

  async function companionsWithoutBots(): Promise<Companion[]> {
    const list = await cloud.listCompanions();
    return (Array.isArray(list) ? list : [])
      .map(record)
      .filter((c) => c.agent_type !== 'bot' && filled(c.id) !== undefined)
      .map((c) => ({ id: c.id as string, name: filled(c.name) ?? (c.id as string) }));
  }

  async function warmKeys(): Promise<Set<string>> {
    try {
      const keys = await native.getWarmSessions();
      return new Set(Array.isArray(keys) ? keys : []);
    } catch {
      return new Set();
    }
  }

  /** Start data for all at once; each that arrived is cached and its warm-up run started, in list order. */
  async function dispatch(prefix: string, companions: readonly Companion[]) {
    const answers = await Promise.allSettled(companions.map((c) => fetchStart(c.id)));
    companions.forEach((companion, index) => {
      const answer = answers[index];
      if (answer?.status !== 'fulfilled') return;
      cache.set(companion.id, answer.value);
      warmRun(prefix, companion.id, answer.value).then(
        (result) => {
          if (result.success) log.log(`[${prefix}] ✓ ${companion.name}`);
          else log.warn(`[${prefix}] ✗ ${companion.name}:`, failure(result));
        },
        (error: unknown) => log.warn(`[${prefix}] ✗ ${companion.name}:`, error),
      );
    });
  }

  async function usage(): Promise<Raw | null> {
    for (let attempt = 1; attempt <= USAGE_ATTEMPTS; attempt++) {
      if (attempt > 1) await new Promise<void>((resume) => clock.setTimeout(resume, USAGE_RETRY_MS));
      try {
        return record(await cloud.getUsage());
      } catch {
        // Tried again below, or given up after the last attempt.
      }
    }
    return null;
  }

  async function warmUp() {
    if (!deps.isDesktop) return;
    const answer = await usage();
    // The engine's modes, unless a send or the stream told them first: a mode
    // change right after start must know which mode it leaves.
    if (answer && modes.billingMode === null) {
      modes.billingMode = filled(answer.billing_mode) ?? 'standard';
      modes.inferenceMode = filled(answer.inference_mode) ?? 'all_api';
    }
    if (answer?.inference_mode !== LOCAL_MODE) return;
    try {
      const companions = await companionsWithoutBots();
      const warm = await warmKeys();
      const toStart = companions.filter((c) => !warm.has(c.id) && !cached(c.id));
      if (toStart.length === 0) {
        log.log('[pre-spawn] All sessions already warm — skipping');
        return;
      }
      log.log(`[pre-spawn] Starting ${toStart.length} companions (all parallel)`);
      await dispatch('pre-spawn', toStart);
      log.log('[pre-spawn] All companion sessions dispatched');
    } catch (error) {
      log.warn('[pre-spawn] Failed:', error);
    }
  }

  async function modeChanged(detail: unknown) {
    const given = record(detail);
    const before = modes.inferenceMode;
    modes.billingMode = filled(given.billing_mode) ?? null;
    modes.inferenceMode = filled(given.inference_mode) ?? null;
    cache.clear();
    if (!deps.isDesktop || before === modes.inferenceMode) return;
    try {
      if (before === LOCAL_MODE) {
        const keys = await native.getWarmSessions();
        const list = Array.isArray(keys) ? keys : [];
        for (const key of list) await native.killSession(key).catch(() => false);
        log.log(`[mode-switch] Killed ${list.length} Claude Code sessions`);
      } else if (modes.inferenceMode === LOCAL_MODE) {
        const companions = await companionsWithoutBots();
        const warm = await warmKeys();
        const toStart = companions.filter((c) => !warm.has(c.id));
        if (toStart.length === 0) return;
        log.log(`[mode-switch] Spawning ${toStart.length} Claude Code sessions`);
        await dispatch('mode-switch', toStart);
      }
    } catch (error) {
      log.warn('[mode-switch] Session transition failed:', error);
    }
  }

  async function companionCreated(payload: Payload) {
    const id = filled(payload.id);
    if (!id || payload.agent_type === 'bot' || !deps.isDesktop || modes.inferenceMode !== LOCAL_MODE) return;
    const name = filled(payload.name) ?? id;
    try {
      const result = await warmRun('spawn', id, await sessionData(id));
      if (result.success) log.log(`[session] Spawned new companion: ${name}`);
      else log.warn(`[session] Failed to spawn new companion ${name}:`, failure(result));
    } catch (error) {
      log.warn(`[session] Failed to spawn new companion ${name}:`, error);
    }
  }

  async function companionDeleted(payload: Payload) {
    const id = filled(payload.id);
    if (!id || !deps.isDesktop || modes.inferenceMode !== LOCAL_MODE) return;
    try {
      if (await native.killSession(id)) {
        log.log(`[session] Killed session for deleted companion: ${filled(payload.name) ?? id}`);
      }
    } catch {
      // Nothing was pooled for it, or the host is going away.
    }
  }

  async function compactionCheck(
    pending: boolean,
    companionId: string | undefined,
    conversationId: string | undefined,
    apiBaseUrl: string,
    jwtToken: string,
  ) {
    if (!pending || !companionId || compacting.has(companionId)) return;
    compacting.add(companionId);
    try {
      const handoff = record(await cloud.compactionBootstrap(companionId, conversationId));
      const summary = text(handoff.summary);
      if (summary === '') {
        log.warn('[compaction] server returned an empty handoff — keeping live session');
        return;
      }
      // The replacement writes the bearer into its tool's settings: never one about to expire.
      const start = tokenUsable(jwtToken)
        ? { api_base_url: apiBaseUrl, jwt_token: jwtToken }
        : await sessionData(companionId);
      const swapped = await native.compactSession(
        companionId,
        summary,
        start.api_base_url,
        start.jwt_token,
        conversationId,
      );
      log.log(
        `[compaction] ${companionId}: handoff ${String(handoff.chars)}ch (${String(handoff.source)}) — ${
          swapped ? 'session swapped' : 'bridge kept live session'
        }`,
      );
    } catch (error) {
      log.warn('[compaction] failed — live session keeps serving:', error);
    } finally {
      compacting.delete(companionId);
    }
  }

  return { sessionData, compactionCheck, warmUp, modeChanged, companionCreated, companionDeleted };
}

/** The two roster events with the upkeep after their usual handling. */
export function upkeepHandlers(upkeep: SessionUpkeep): Pick<StreamHandlers, 'companion_created' | 'companion_deleted'> {
  return {
    companion_created: (payload, context) => {
      ownHandlers.companion_created(payload, context);
      return upkeep.companionCreated(payload);
    },
    companion_deleted: (payload, context) => {
      ownHandlers.companion_deleted(payload, context);
      return upkeep.companionDeleted(payload);
    },
  };
}
