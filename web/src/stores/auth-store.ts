// The sign-in state: who is signed in, where the session is kept between
// launches, how it is restored at start-up and how it ends.
import { create } from 'zustand';
import { api } from '../lib/cloud/api';
import { cloudClient } from '../lib/cloud/cloud-client';
import { killAllSessions, secureStorage } from '../lib/native';
import { ONBOARDING_CACHE_KEY, pageStorage, SESSION_TOKEN_KEY, USER_KEY } from '../lib/page/page-storage';
import { AUTH_EXPIRED_EVENT, TOKEN_REFRESHED_EVENT } from '../lib/page/window-events';
import { onSessionEnd, runSessionEnd } from '../lib/session-end';
import { loadPreferences } from './preferences';
import { restorePushToTalk } from './voice-store';

/** The user record as the cloud sends it; views read more fields than named here. */
export interface CloudUser {
  readonly id?: string;
  readonly email?: string;
  readonly name?: string;
  readonly email_verified?: boolean;
  readonly onboarding_complete?: boolean;
  readonly [field: string]: unknown;
}

export interface LogoutOptions {
  /** The account is gone: tell the cloud nothing. */
  readonly skipServer?: boolean;
}

export interface AuthState {
  jwt: string | null;
  refreshToken: string | null;
  user: CloudUser | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  login(jwt: string, refreshToken: string, user: CloudUser): void;
  logout(options?: LogoutOptions): Promise<void>;
  hydrate(): Promise<void>;
  setUser(user: CloudUser): void;
}

const isUser = (value: unknown): value is CloudUser =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function storedUser(): CloudUser | null | 'unreadable' {
  const text = pageStorage.get(USER_KEY);
  if (text === null) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return isUser(parsed) ? parsed : 'unreadable';
  } catch {
    return 'unreadable';
  }
}

async function profileUser(): Promise<CloudUser | null> {
  try {
    const answer = await api.user.getProfile<{ user?: unknown }>();
    return isUser(answer?.user) ? answer.user : null;
  } catch {
    return null;
  }
}

function startRefreshes() {
  cloudClient.startProactiveRefresh();
  cloudClient.startWakeRefresh();
}

export const initialAuthState = {
  jwt: null,
  refreshToken: null,
  user: null,
  isAuthenticated: false,
  isLoading: true,
} as const;

export const useAuthStore = create<AuthState>()((set, get) => ({
  ...initialAuthState,

  login(jwt, refreshToken, user) {
    pageStorage.set(SESSION_TOKEN_KEY, jwt);
    void secureStorage.setRefreshToken(refreshToken);
    pageStorage.set(USER_KEY, JSON.stringify(user));
    set({ jwt, refreshToken, user, isAuthenticated: true, isLoading: false });
    restorePushToTalk(user.voice_mode);
    startRefreshes();
    // At sign-in as at a restored session: the chosen look and voice mode.
    void loadPreferences();
  },

  async logout(options = {}) {
    cloudClient.stopProactiveRefresh();
    // Read before anything is deleted, so the cloud can revoke the right token.
    const refreshToken = options.skipServer ? null : await secureStorage.getRefreshToken();
    void killAllSessions();
    pageStorage.remove(SESSION_TOKEN_KEY);
    // Awaited: a delete still in flight could otherwise remove the token of the next sign-in.
    await secureStorage.deleteRefreshToken();
    pageStorage.remove(USER_KEY);
    pageStorage.remove(ONBOARDING_CACHE_KEY);
    // Every store's reset, this one's included, and the query cache.
    runSessionEnd();
    if (!options.skipServer && refreshToken) await cloudClient.signOutOfCloud(refreshToken);
  },

  hydrate() {
    // Once per page load; a second call while the first runs (a remounted root) shares it.
    restoring ??= restore(set, get).finally(() => {
      restoring = null;
    });
    return restoring;
  },

  setUser(user) {
    pageStorage.set(USER_KEY, JSON.stringify(user));
    set({ user });
  },
}));

const signedOut: Partial<AuthState> = {
  jwt: null,
  refreshToken: null,
  user: null,
  isAuthenticated: false,
  isLoading: false,
};
onSessionEnd(() => useAuthStore.setState(signedOut));

let restoring: Promise<void> | null = null;

type SetState = (partial: Partial<AuthState>) => void;
type GetState = () => AuthState;

async function restore(set: SetState, get: GetState): Promise<void> {
  const jwt = pageStorage.get(SESSION_TOKEN_KEY);
  const refreshToken = await secureStorage.getRefreshToken();
  if (!jwt || !refreshToken) {
    set({ isLoading: false });
    return;
  }
  set({ jwt, refreshToken });
  if ((await cloudClient.ensureFreshJwt()) === 'invalid') {
    await get().logout();
    return;
  }

  const stored = storedUser();
  if (stored === 'unreadable') pageStorage.remove(USER_KEY);
  else if (stored) {
    set({ user: stored, isAuthenticated: true, isLoading: false });
    startRefreshes();
    void loadPreferences();
    return;
  }

  const profile = await profileUser();
  if (profile) {
    set({ user: profile, isAuthenticated: true, isLoading: false });
    void loadPreferences();
    startRefreshes();
    return;
  }

  if ((await cloudClient.tryRefreshToken()) === 'invalid') {
    await get().logout();
    return;
  }
  const retried = await profileUser();
  // An offline start stays signed in with what is known.
  const fallback = stored === 'unreadable' ? null : stored;
  set({ user: retried ?? fallback ?? get().user, isAuthenticated: true, isLoading: false });
  startRefreshes();
}

// Kept in step with the client, which rotates both tokens on every refresh.
async function syncTokens() {
  if (!useAuthStore.getState().isAuthenticated) return;
  const refreshToken = await secureStorage.getRefreshToken();
  useAuthStore.setState({ jwt: pageStorage.get(SESSION_TOKEN_KEY), refreshToken });
}

globalThis.addEventListener?.(AUTH_EXPIRED_EVENT, () => void useAuthStore.getState().logout());
globalThis.addEventListener?.(TOKEN_REFRESHED_EVENT, () => void syncTokens());
