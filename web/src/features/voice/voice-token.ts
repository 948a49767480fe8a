// The room token: asked for per room, kept for two minutes, and dropped with the
// room's name when a reconnect moves to a new room or a voice is saved.
import { ApiError } from '../../lib/cloud/api-error';
import type { Clock } from '../../lib/clock';
import { TOKEN_CACHE_MS } from './voice-constants';

export interface VoiceTarget {
  readonly id: string;
  readonly label: string;
  readonly voiceId: string;
}

export interface TokenRequest {
  readonly room: string;
  readonly helper_id: string;
  readonly helper_name: string;
  readonly voice_id: string;
}

export interface TokenAnswer {
  readonly token: string;
  readonly url: string;
  readonly room?: string;
}

export interface TokenGrant {
  readonly token: string;
  readonly url: string;
  readonly room: string;
  readonly fetchedAt: number;
}

export interface VoiceTokenDeps {
  readonly clock: Clock;
  readonly request: (body: TokenRequest) => Promise<TokenAnswer>;
  /** The user the room is named after, or null. */
  readonly userId: () => string | null;
  readonly uuid?: () => string;
  readonly log?: (...line: unknown[]) => void;
}

export type FailureReason = 'credits' | 'api_unreachable';

export class VoiceTokens {
  private cache: TokenGrant | null = null;
  private suffix: string | null = null;
  private reason: FailureReason | null = null;

  constructor(private readonly deps: VoiceTokenDeps) {}

  roomName(): string {
    this.suffix ??= (this.deps.uuid ?? (() => crypto.randomUUID()))().slice(0, 6);
    const user = this.deps.userId();
    return user ? `voice-${user}-${this.suffix}` : `session-${this.suffix}`;
  }

  /** A cached token younger than two minutes, else a new one; null when the cloud refused. */
  async fetch(target: VoiceTarget): Promise<TokenGrant | null> {
    const { clock, log = console.log } = this.deps;
    if (this.cache && clock.now() - this.cache.fetchedAt < TOKEN_CACHE_MS) return this.cache;
    const asked = this.roomName();
    try {
      const answer = await this.deps.request({
        room: asked,
        helper_id: target.id,
        helper_name: target.label,
        voice_id: target.voiceId,
      });
      const room = typeof answer.room === 'string' && answer.room !== '' ? answer.room : asked;
      if (room !== asked) log(`[voice] Server re-anchored the room: asked ${asked}, granted ${room}`);
      this.cache = { token: answer.token, url: answer.url, room, fetchedAt: clock.now() };
      return this.cache;
    } catch (error) {
      this.reason = error instanceof ApiError && error.status === 402 ? 'credits' : 'api_unreachable';
      console.warn('[voice] Token fetch failed:', error);
      return null;
    }
  }

  /** The reason of the last failure, read once. */
  takeReason(): FailureReason {
    const reason = this.reason ?? 'api_unreachable';
    this.reason = null;
    return reason;
  }

  clearToken(): void {
    this.cache = null;
  }

  /** Drops the token and the room's name: the next connect uses a new room. */
  dropRoom(): void {
    this.cache = null;
    this.suffix = null;
  }
}

let live: VoiceTokens | null = null;

/** The tokens the mounted voice session uses, for `clearVoiceTokenCache`. */
export function setLiveVoiceTokens(tokens: VoiceTokens | null): void {
  live = tokens;
}

/** After a companion's voice changed: the next connect asks for a new token, whatever the companion. */
export function clearVoiceTokenCache(_companionId?: string | null): void {
  live?.clearToken();
}
