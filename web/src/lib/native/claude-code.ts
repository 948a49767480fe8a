// Local Claude Code: detection, sign-in state, prompts and sessions. Outside
// the shell the cloud's view of the connection stands in where there is one.
import { directApi } from '../cloud/api';
import { invoke } from './bridge';
import { invokeNative, isDesktopShell, subscribe } from './native-call';

export interface ClaudeCodeDetection {
  readonly found: boolean;
  readonly binary_path: string | null;
  readonly version: string | null;
  readonly checked_paths: readonly string[];
}

export interface BillingMode {
  readonly billing_mode: string;
  readonly inference_mode: string;
  readonly show_claude_code_settings: boolean;
  readonly local_claude_available: boolean;
}

export interface ClaudeAuth {
  readonly authenticated: boolean;
  readonly subscription_type: string | null;
  readonly rate_limit_tier: string | null;
  readonly account_email: string | null;
  readonly expires_at: string | number | null;
  readonly token_valid: boolean;
}

export interface ClaudeConnectionTest {
  readonly success: boolean;
  readonly version: string | null;
  readonly error: string | null;
  readonly latency_ms: number;
}

/** How a tool process is reached; a `mode` other than "ssh" or "docker" is local. */
export interface ConnectionConfig {
  readonly mode: string;
  readonly binary_path?: string | null;
  readonly docker_container?: string | null;
  readonly ssh_host?: string | null;
  readonly model?: string | null;
}

export interface RunResult {
  readonly success: boolean;
  readonly result_text: string;
  readonly error: string | null;
  readonly compaction_pending: boolean;
  readonly [field: string]: unknown;
}

export const BROWSER_RUN_RESULT: RunResult = {
  success: false,
  result_text: '',
  error: 'BYO Sub requires the Olvy OS desktop app',
  compaction_pending: false,
};

/** Keys whose value is given and passes `keep`, in the order listed. */
function present(entries: ReadonlyArray<[string, unknown]>, keep: (value: unknown) => boolean) {
  const out: Record<string, unknown> = {};
  for (const [key, value] of entries) if (keep(value)) out[key] = value;
  return out;
}
const nonEmpty = (value: unknown) => value !== undefined && value !== null && value !== '';
const truthy = (value: unknown) => Boolean(value);

export async function compactSession(
  helperId: string,
  summary: string,
  apiBaseUrl?: string,
  jwtToken?: string,
  conversationId?: string,
): Promise<boolean> {
  if (!isDesktopShell()) return false;
  return invokeNative<boolean>('compact_session', {
    helperId,
    summary,
    ...present(
      [
        ['apiBaseUrl', apiBaseUrl],
        ['jwtToken', jwtToken],
        ['conversationId', conversationId],
      ],
      nonEmpty,
    ),
  });
}

interface ConnectionReply {
  readonly binary_exists?: unknown;
  readonly binary_path?: unknown;
  readonly auth_exists?: unknown;
  readonly subscription_type?: unknown;
  readonly billing_mode?: unknown;
  readonly inference_mode?: unknown;
}

const textOrNull = (value: unknown) => (typeof value === 'string' ? value : null);

export async function detectClaudeCode(): Promise<ClaudeCodeDetection> {
  if (isDesktopShell()) return invokeNative<ClaudeCodeDetection>('detect_claude_code');
  try {
    const reply = await directApi.claudeCode.connection<ConnectionReply>();
    return {
      found: reply?.binary_exists === true,
      binary_path: textOrNull(reply?.binary_path),
      version: null,
      checked_paths: [],
    };
  } catch {
    return { found: false, binary_path: null, version: null, checked_paths: [] };
  }
}

export async function getBillingMode(): Promise<BillingMode> {
  if (isDesktopShell()) return invokeNative<BillingMode>('get_billing_mode');
  try {
    const reply = await directApi.claudeCode.connection<ConnectionReply>();
    const inference = typeof reply?.inference_mode === 'string' ? reply.inference_mode : 'all_api';
    return {
      billing_mode: typeof reply?.billing_mode === 'string' ? reply.billing_mode : 'standard',
      inference_mode: inference,
      show_claude_code_settings: inference === 'claude_code',
      local_claude_available: reply?.binary_exists === true,
    };
  } catch {
    return {
      billing_mode: 'standard',
      inference_mode: 'all_api',
      show_claude_code_settings: false,
      local_claude_available: false,
    };
  }
}

export async function getClaudeAuth(): Promise<ClaudeAuth> {
  if (isDesktopShell()) return invokeNative<ClaudeAuth>('get_claude_auth');
  let authenticated = false;
  let subscription: string | null = null;
  try {
    const reply = await directApi.claudeCode.connection<ConnectionReply>();
    authenticated = reply?.auth_exists === true;
    subscription = textOrNull(reply?.subscription_type);
  } catch {
    // Nothing known: signed out of Claude Code.
  }
  return {
    authenticated,
    subscription_type: subscription,
    rate_limit_tier: null,
    account_email: null,
    expires_at: null,
    token_valid: authenticated,
  };
}

/** Straight to the bridge, without the desktop test: outside the shell it fails with the bridge's own error. */
export const getWarmSessions = () => invoke<string[]>('get_warm_sessions');

/** Ends every local Claude Code session; nothing is reported. */
export async function killAllSessions(): Promise<void> {
  if (!isDesktopShell()) return;
  try {
    const ids = await getWarmSessions();
    await Promise.allSettled((Array.isArray(ids) ? ids : []).map((helperId) => killSession(helperId)));
  } catch {
    // Sign-out goes on whatever the host says.
  }
}

export async function killSession(helperId: string): Promise<boolean> {
  if (!isDesktopShell()) return false;
  return invokeNative<boolean>('kill_session', { helperId });
}

export async function runPrompt(
  systemPrompt: string,
  userContent: string,
  messageId: string,
  /** Passed on as the record it is; the host checks it before it reaches a command line. */
  connection?: ConnectionConfig,
  helperId?: string,
  turnContext?: string,
  apiBaseUrl?: string,
  jwtToken?: string,
  conversationId?: string,
  ephemeral?: boolean,
  turnContextVolatile?: string,
): Promise<RunResult> {
  if (!isDesktopShell()) return BROWSER_RUN_RESULT;
  return invokeNative<RunResult>('run_prompt', {
    systemPrompt,
    userContent,
    messageId,
    ...present(
      [
        ['connection', connection],
        ['helperId', helperId],
        ['turnContext', turnContext],
        ['turnContextVolatile', turnContextVolatile],
        ['apiBaseUrl', apiBaseUrl],
        ['jwtToken', jwtToken],
        ['conversationId', conversationId],
        ['ephemeral', ephemeral],
      ],
      truthy,
    ),
  });
}

export async function testClaudeConnection(binaryPath?: string): Promise<ClaudeConnectionTest> {
  if (isDesktopShell()) return invokeNative<ClaudeConnectionTest>('test_claude_connection', { binaryPath });
  try {
    const reply = await directApi.claudeCode.test<{ status?: unknown; version?: unknown; error?: unknown }>();
    return {
      success: reply?.status === 'ok',
      version: textOrNull(reply?.version),
      error: textOrNull(reply?.error),
      latency_ms: 0,
    };
  } catch (error) {
    return {
      success: false,
      version: null,
      error: error instanceof Error ? error.message : String(error),
      latency_ms: 0,
    };
  }
}

export const listenForTokens = subscribe<unknown>('byo_sub_token');
export const listenForToolBoundary = subscribe<unknown>('byo_sub_tool_use');
export const listenForContentDone = subscribe<unknown>('byo_sub_content_done');
export const listenForAuthError = subscribe<unknown>('byo_auth_error');
