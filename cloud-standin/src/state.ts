// Everything the stand-in remembers, made from the seed and made again by reset.
import { randomBytes, scryptSync, timingSafeEqual } from 'node:crypto';
import { DEFAULT_PAYMENTS, type BillingBook, type PaymentsScript } from './handlers/billing';
import type { AccountBook, TelegramTestAnswer } from './handlers/account';
import type { CalendarBook } from './handlers/calendar';
import type { DataBook } from './handlers/data-catalog';
import { EMPTY_HANDOFF, type CompactionHandoff } from './handlers/local-sessions';
import { DEFAULT_TURN_CONTEXT, type TurnContextScript } from './handlers/local-turns';
import type { FailRule } from './fail-next';
import type { WebhookFixture } from './webhook-fixture';
import { emptyIntegrationBook, type IntegrationBook } from './integration-book';
import type { OrgBook } from './handlers/org-data';
import { DEFAULT_SEARCH, type MemoryGraphBook, type SearchScript } from './handlers/memory-graph';
import { Journal } from './journal';
import type { MfaMode, Seed, SeedTenant, SeedUser } from './seed';
import { TenantStore, type StoredRecord } from './store';
import { StreamHub } from './stream-hub';
import { TokenService, type Claims } from './tokens';
import { UpdateSigner } from './update-release';
import { VoiceRoomBook } from './voice-room';

export interface Tenant {
  readonly id: string;
  readonly type: 'personal' | 'business';
  readonly org_slug: string;
  readonly branding: Record<string, unknown>;
  machineAccess: boolean;
  readonly companionAccess: Map<string, boolean>;
}

export interface PendingCode {
  readonly code: string;
  readonly expiresAt: number;
  attemptsLeft: number;
}

export interface User {
  readonly id: string;
  readonly tenantId: string;
  email: string;
  mfa: MfaMode;
  readonly mfaCode: string;
  passwordSet: boolean;
  emailVerified: boolean;
  /** The profile fields the interface reads (name, onboarding_complete, billing_mode ...). */
  readonly profile: Record<string, unknown>;
  backupCodes: Set<string>;
  emailCodes: Set<string>;
  verifyCode?: PendingCode;
  salt: Buffer;
  passwordHash: Buffer;
  /** The check-in survey and the analytics notice; answered and seen unless a test says otherwise. */
  feedback: UserFeedback;
  /** The getting-started checklist, made on first read. */
  checklist?: Record<string, unknown>;
  /** A seeded onboarded account's checklist starts put away, so it covers no other test's world. */
  readonly checklistStartsAway: boolean;
}

export interface UserFeedback {
  checkinAnswered: boolean;
  analyticsEnabled: boolean;
  analyticsChosen: boolean;
  analyticsNoticeSeen: boolean;
  saleShareOptOut: boolean;
}

export const answeredFeedback = (): UserFeedback => ({
  checkinAnswered: true,
  analyticsEnabled: true,
  analyticsChosen: false,
  analyticsNoticeSeen: true,
  saleShareOptOut: false,
});

export interface Mail {
  readonly to: string;
  readonly kind: 'email_verification' | 'password_reset' | 'mfa_code';
  /** The code or link token the mail carries. */
  readonly secret: string;
  readonly at: string;
}

export interface Device {
  readonly device_id: string;
  readonly name: string;
  readonly platform: string;
  readonly registered_at: string;
}

export interface LocalAction {
  readonly request_id: string;
  readonly handle: string;
  readonly tenant_id: string;
  readonly device_id: string;
  readonly verb: string;
  readonly args: Record<string, unknown>;
  readonly helper_name?: string;
  status: 'pending' | 'claimed' | 'done';
  readonly created_at: string;
  claimed_at?: string;
  completed_at?: string;
  result?: unknown;
  error?: string | null;
}

export interface Caller {
  readonly user: User;
  readonly tenant: Tenant;
  readonly claims: Claims;
}

export interface StandinOptions {
  readonly seed: Seed;
  /** Enables the control interface; checked against the X-Olvy-Control-Token header. */
  readonly controlToken?: string;
  readonly now?: () => number;
  readonly accessTokenSeconds?: number;
  /** Holds an answer back; tests pass one that does not wait. */
  readonly sleep?: (ms: number) => Promise<void>;
}

const hashPassword = (password: string, salt: Buffer) => scryptSync(password, salt, 32);

export class Standin {
  readonly now: () => number;
  readonly sleep: (ms: number) => Promise<void>;
  readonly controlToken: string | undefined;
  readonly seed: Seed;
  readonly tokens: TokenService;
  readonly journal: Journal;
  readonly hub = new StreamHub();
  /** The stand-in's voice rooms, by the tokens handed out. */
  readonly voice = new VoiceRoomBook(this.hub);
  /** Signs the offered release; made at start and kept across resets, so the host's key stays valid. */
  readonly updateSigner = new UpdateSigner();

  users = new Map<string, User>();
  tenants = new Map<string, Tenant>();
  stores = new Map<string, TenantStore>();
  publicStore = new TenantStore();
  devices = new Map<string, Map<string, Device>>();
  localActions = new Map<string, LocalAction>();
  outbox: Mail[] = [];
  resetTokens = new Map<string, { userId: string; expiresAt: number }>();
  failedLogins = new Map<string, number[]>();
  /** Set by the control interface: how the next refresh is refused. */
  refuseNextRefresh: 'detail' | 'bare' | null = null;
  /** Set by the control interface: how many tenant-stream requests are still refused with 503. */
  refuseTenantStreams = 0;
  /** Set by the control interface: calls still to be refused, first matching rule first. */
  failRules: FailRule[] = [];
  /** The web addresses tests set up, by name. */
  webhookFixtures = new Map<string, WebhookFixture>();
  /** Set by the control interface: the next tool-approval answer fails with 500. */
  failNextApprovalAnswer = false;
  /** Set by the control interface: how the next file upload is answered (none: the stored record). */
  nextUploadAnswer: UploadAnswer | null = null;
  /** Set by the control interface: how long a fresh start takes to answer. */
  freshStartDelayMs = 0;
  previewDelayMs = 0;
  /** Set by the control interface: how long a change of the notification settings takes to answer. */
  notificationsDelayMs = 0;
  /** Set by the control interface: how the next reply is written. */
  nextReply: ReplyScript | null = null;
  /** Set by the control interface: the update manifest and the program bytes it offers. */
  updateManifest: Record<string, unknown> = {};
  updatePayload: Buffer | null = null;
  /** Integration connections, and what the next authorisation address looks like. */
  integrations: IntegrationBook = emptyIntegrationBook();
  /** Replies being streamed, by conversation id; a cancel marks one. */
  repliesInProgress = new Map<string, { cancelled: boolean }>();
  /**
   * The last reply waiting or streaming in each conversation: a conversation
   * answers one message at a time, so a reply starts when the one before it ended.
   */
  replyQueues = new Map<string, Promise<void>>();
  /** Counts resets, so a reply still waiting when the stand-in was reset never starts. */
  resets = 0;
  /** Set by the control interface: what every compaction bootstrap answers. */
  compactionHandoff: CompactionHandoff = EMPTY_HANDOFF;
  /** Each tenant's calendar, made on first use. */
  calendarBooks = new Map<string, CalendarBook>();
  /** The organization data of each tenant, made on first use. */
  orgBooks = new Map<string, OrgBook>();
  /** Set by the control interface: while false, calendars and events answer 404. */
  calendarConnected = true;
  /** Each tenant's memory graph, made on first use. */
  memoryGraphs = new Map<string, MemoryGraphBook>();
  /** Set by the control interface: how the memory search answers. */
  searchScript: SearchScript = DEFAULT_SEARCH;
  /** Set by the control interface: what every turn context answers, and after how long. */
  turnContext: TurnContextScript = DEFAULT_TURN_CONTEXT;
  /** How the lead's first greeting is answered: streamed, answered without a word, or refused. */
  firstMessageMode: 'greet' | 'silent' | 'fail' = 'greet';
  /** Voice room tokens handed out; rooms not named by the caller count from 1. */
  voiceRooms = 0;
  /** When the stand-in last started or was reset: the billing records' dates count back from it. */
  resetAt = 0;
  /** Each tenant's wallet, ledger, finished work and top-up settings, made on first use. */
  billingBooks = new Map<string, BillingBook>();
  /** Card set-up secrets handed out and not yet used. */
  setupSecrets = new Set<string>();
  /** Cards collected by the stand-in payment library; their ids count from 1. */
  paymentMethods = 0;
  /** Set by the control interface: how the stand-in payment library answers. */
  payments: PaymentsScript = DEFAULT_PAYMENTS;
  /** Set by the control interface: the status the next credit purchase answers (null: as usual). */
  nextTopUpStatus: string | null = null;
  /** Each user's Telegram connections and privacy consents, made on first use. */
  accountBooks = new Map<string, AccountBook>();
  /** Set by the control interface: what the next Telegram test answers (null: sent). */
  nextTelegramTest: TelegramTestAnswer | null = null;
  /** Each tenant's figure sets and data collections, made on first use. */
  dataBooks = new Map<string, DataBook>();
  /** Set by the control interface: how long each named catalogue operation holds its answers. */
  operationDelays = new Map<string, number>();

  constructor(options: StandinOptions) {
    this.now = options.now ?? Date.now;
    this.sleep = options.sleep ?? ((ms) => new Promise((resolve) => setTimeout(resolve, ms)));
    this.controlToken = options.controlToken || undefined;
    this.seed = options.seed;
    this.tokens = new TokenService(this.now, options.accessTokenSeconds ?? 900);
    this.journal = new Journal(this.now);
    this.reset();
  }

  /** Back to the seed: data, sessions, journal, mail, local actions; open streams are closed. */
  reset(): void {
    this.integrations = emptyIntegrationBook();
    this.hub.drop();
    this.tokens.clear();
    this.journal.clear();
    this.users.clear();
    this.tenants.clear();
    this.stores.clear();
    this.publicStore = new TenantStore(this.seed.public ?? {}, this.now);
    this.devices.clear();
    this.localActions.clear();
    this.resetTokens.clear();
    this.failedLogins.clear();
    this.outbox = [];
    this.refuseNextRefresh = null;
    this.refuseTenantStreams = 0;
    this.failRules = [];
    this.webhookFixtures = new Map();
    this.failNextApprovalAnswer = false;
    this.nextUploadAnswer = null;
    this.freshStartDelayMs = 0;
    this.previewDelayMs = 0;
    this.notificationsDelayMs = 0;
    this.nextReply = null;
    this.compactionHandoff = EMPTY_HANDOFF;
    this.turnContext = DEFAULT_TURN_CONTEXT;
    this.firstMessageMode = 'greet';
    this.voiceRooms = 0;
    this.voice.clear();
    this.calendarBooks.clear();
    this.orgBooks.clear();
    this.memoryGraphs.clear();
    this.searchScript = DEFAULT_SEARCH;
    this.calendarConnected = true;
    this.resetAt = this.now();
    this.billingBooks.clear();
    this.setupSecrets.clear();
    this.paymentMethods = 0;
    this.payments = DEFAULT_PAYMENTS;
    this.nextTopUpStatus = null;
    this.accountBooks.clear();
    this.nextTelegramTest = null;
    this.dataBooks.clear();
    this.operationDelays.clear();
    this.updateManifest = this.seed.update_manifest;
    this.updatePayload = null;
    for (const reply of this.repliesInProgress.values()) reply.cancelled = true;
    this.repliesInProgress.clear();
    this.replyQueues.clear();
    this.resets += 1;
    for (const tenant of this.seed.tenants) this.addTenant(tenant);
    for (const user of this.seed.users) this.addUser(user);
  }

  addTenant(seed: Pick<SeedTenant, 'id' | 'type' | 'org_slug' | 'branding'> & Partial<SeedTenant>): Tenant {
    const tenant: Tenant = {
      id: seed.id,
      type: seed.type,
      org_slug: seed.org_slug,
      branding: { ...seed.branding },
      machineAccess: seed.machine_access ?? true,
      companionAccess: new Map(),
    };
    this.tenants.set(tenant.id, tenant);
    this.stores.set(
      tenant.id,
      new TenantStore(
        { collections: seed.collections as Record<string, StoredRecord[]> | undefined, documents: seed.documents },
        this.now,
      ),
    );
    return tenant;
  }

  addUser(seed: SeedUser): User {
    const { id, tenant_id, email, password, mfa, mfa_code, password_set, email_verified, ...profile } = seed;
    const salt = randomBytes(16);
    const user: User = {
      id,
      tenantId: tenant_id,
      email,
      mfa,
      mfaCode: mfa_code,
      passwordSet: password_set,
      emailVerified: email_verified,
      profile: { ...profile },
      backupCodes: new Set(),
      emailCodes: new Set(),
      salt,
      passwordHash: hashPassword(password, salt),
      feedback: answeredFeedback(),
      checklistStartsAway: seed.onboarding_complete === true,
    };
    this.users.set(user.id, user);
    return user;
  }

  setPassword(user: User, password: string): void {
    user.salt = randomBytes(16);
    user.passwordHash = hashPassword(password, user.salt);
    user.passwordSet = true;
  }

  passwordMatches(user: User, password: string): boolean {
    return timingSafeEqual(hashPassword(password, user.salt), user.passwordHash);
  }

  userByEmail(email: string): User | undefined {
    const wanted = email.trim().toLowerCase();
    return [...this.users.values()].find((u) => u.email.toLowerCase() === wanted);
  }

  /** The user a control request names by email, else the first seeded user. */
  controlUser(email?: unknown): User | undefined {
    if (typeof email === 'string') return this.userByEmail(email);
    return this.users.get(this.seed.users[0]?.id ?? '');
  }

  tenantOf(user: User): Tenant {
    const tenant = this.tenants.get(user.tenantId);
    if (!tenant) throw new Error(`User ${user.id} has no tenant.`);
    return tenant;
  }

  store(tenantId: string): TenantStore {
    const store = this.stores.get(tenantId);
    if (!store) throw new Error(`Tenant ${tenantId} has no store.`);
    return store;
  }

  /** The user record as the cloud sends it: never a secret. */
  publicUser(user: User): Record<string, unknown> {
    const tenant = this.tenantOf(user);
    return {
      ...user.profile,
      id: user.id,
      email: user.email,
      email_verified: user.emailVerified,
      mfa_enabled: user.mfa === 'required',
      tenant_id: tenant.id,
      tenant_type: tenant.type,
      ...(tenant.type === 'business' ? { org_branding: tenant.branding } : {}),
    };
  }

  /** A new session: a signed access token and a refresh token. */
  session(user: User, deviceId: string | null): { jwt: string; refresh_token: string; user: Record<string, unknown> } {
    const tenant = this.tenantOf(user);
    const jwt = this.tokens.sign({
      sub: user.id,
      typ: 'access',
      tenant_id: tenant.id,
      tenant_type: tenant.type,
      org_slug: tenant.org_slug,
    });
    return { jwt, refresh_token: this.tokens.issueRefresh(user.id, deviceId), user: this.publicUser(user) };
  }

  mfaToken(user: User): string {
    const tenant = this.tenantOf(user);
    return this.tokens.sign({
      sub: user.id,
      typ: 'mfa',
      tenant_id: tenant.id,
      tenant_type: tenant.type,
      org_slug: tenant.org_slug,
    });
  }

  mail(to: string, kind: Mail['kind'], secret: string): void {
    this.outbox.push({ to, kind, secret, at: new Date(this.now()).toISOString() });
  }

  stamp(): string {
    return new Date(this.now()).toISOString();
  }
}

/** How the next streamed reply is written. */
export interface ReplyScript {
  readonly text: string;
  readonly chunkSize: number;
  readonly pauseMs: number;
  /** Before the first chunk; the ordinary pause when absent. */
  readonly firstPauseMs?: number;
}

/** A refusal of the next upload: its status, and the JSON `detail` (none: an empty body). */
export interface UploadAnswer {
  readonly status: 413 | 500;
  readonly detail?: string;
}

/** Stream keys are per tenant, so one user's events never reach another's stream. */
export const streamKey = (tenantId: string, stream: string) => `${tenantId}|${stream}`;
