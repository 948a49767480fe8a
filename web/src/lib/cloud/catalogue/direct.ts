// Cloud calls that the interface makes outside the namespaces of the catalogue
// proper: the remote action bridge, the e-mail confirmation gate, the
// what's-new check, the answers to tool approvals, the outcome of local background jobs, the business modules' manifest, the browser answers of the Claude Code wrappers, the credit wallet, support tickets, voice previews, the voice room, the agents on the phone and SMS channels, the phone line's calls and test messages, the organization's team, the records of data collections, and signing out every device. Kept here so the stand-in serves exactly these paths too.
import { multipart, op, record } from './core';

export interface DeviceRegistration {
  readonly device_id: string;
  readonly name: string;
  readonly platform: string;
}

export interface LocalActionResult {
  readonly request_id: string;
  readonly result: unknown;
  readonly error: string | null;
}

/** The claim answer: what to run, and for which companion. */
export interface LocalActionClaim {
  readonly verb: string;
  readonly args?: Record<string, unknown>;
  readonly helper_name?: string;
}

export const localActions = {
  register: op('POST', '/local-actions/register', (device: DeviceRegistration) => ({ body: device })),
  claim: op('POST', '/local-actions/claim', (handle: string) => ({ body: { handle } }), {
    after: (answer) => answer as LocalActionClaim,
  }),
  result: op('POST', '/local-actions/result', (outcome: LocalActionResult) => ({ body: outcome })),
};

export const emailVerification = {
  confirm: op('POST', '/auth/verify-email', (code: string) => ({ body: { code } })),
  resend: op('POST', '/auth/verify-email/resend'),
};

export const updates = {
  latestManifest: op('GET', '/update/latest.json', (src?: string) => ({ query: { src: src || undefined } }), {
    signIn: false,
    noCache: true,
  }),
};

/** What the native Claude Code wrappers ask the cloud outside the desktop shell. */
export const claudeCode = {
  connection: op('GET', '/dev/claude-code/connection'),
  test: op('POST', '/dev/claude-code/test'),
};

/** Where a background job run on the user's own Claude Code tool reports its outcome. */
export const byoSubBackground = {
  result: op('POST', '/conversations/byo-sub/background-result', record),
};

/** The user's answer to a companion's request to run a tool. */
export const toolApprovals = {
  answer: op('POST', '/tool-approvals/{approvalId}', (approved: boolean) => ({ body: { approved } })),
};

/** A companion's conversation context dropped, so its next turn starts clean. */
export const freshStart = {
  start: op('POST', '/helpers/{helperId}/fresh-start'),
};

export interface VoicePreviewRequest {
  readonly voice_id: string;
  readonly agent_name: string;
  readonly text?: string;
}

/** A short sample of a voice speaking as a companion: {audio_base64}, an MP3. */
export const voicePreview = {
  play: op('POST', '/voices/preview', (request: VoicePreviewRequest, signal?: AbortSignal) => ({
    query: { voice_id: request.voice_id, agent_name: request.agent_name, text: request.text },
    signal,
  })),
};

export interface VoiceTokenRequest {
  readonly room?: string;
  readonly helper_id?: string;
  readonly helper_name?: string;
  readonly voice_id?: string;
  readonly agent_name?: string;
}

/** A token for a room of the voice service, the service's address, and the room granted. */
export interface VoiceToken {
  readonly token: string;
  readonly url: string;
  readonly room: string;
}

export interface VoiceSwapRequest {
  readonly helper_id: string;
  readonly helper_name: string;
  readonly voice_id: string;
  readonly room: string;
}

/** The voice room: its token, the agent asked to speak as another companion, and the wake and sleep signals. */
export const livekit = {
  token: op('POST', '/livekit/token', (request: VoiceTokenRequest) => ({ body: request }), {
    after: (answer) => answer as VoiceToken,
  }),
  swap: op('POST', '/livekit/swap', (request: VoiceSwapRequest) => ({ body: request }), {
    after: (answer) => answer as { ok?: unknown; reason?: unknown },
  }),
  wake: op('POST', '/livekit/wake', (action: 'wake' | 'sleep', room: string) => ({ body: { action, room } })),
};

/** The companions the cloud puts on the phone line and the SMS number: {phone?, sms?, all_properties, marketed_property_ids}. */
export const agentConfig = {
  get: op('GET', '/communications/agent-config'),
  /** A partial agent for "phone" or "sms". */
  update: op('PATCH', '/communications/agent-config/{channel}', record),
};

/** A message into an open SMS thread: `media_url` only with a picture. */
export interface SmsSend {
  readonly thread_id: string;
  readonly body: string;
  readonly media_url?: string;
}

/** A first message to a number without a thread. */
export interface SmsSendNew {
  readonly to_number: string;
  readonly body: string;
  readonly contact_name: string;
}

/** The organization's phone line and SMS number: the voice client's token, the call log with each call's recording, the SMS threads and their messages, and the SMS agent's test conversation. */
export const communications = {
  voiceToken: op('GET', '/communications/voice/token'),
  calls: op('GET', '/communications/calls', (limit?: number) => ({ query: { limit } })),
  recording: op('GET', '/communications/calls/{callId}/recording'),
  smsThreads: op('GET', '/communications/sms/threads'),
  smsMessages: op('GET', '/communications/sms/threads/{threadId}/messages'),
  smsSend: op('POST', '/communications/sms/send', (message: SmsSend) => ({ body: message })),
  smsSendNew: op('POST', '/communications/sms/send-new', (message: SmsSendNew) => ({ body: message })),
  smsSetAi: op('PATCH', '/communications/sms/threads/{threadId}/ai', (enabled: boolean) => ({
    body: { ai_enabled: enabled },
  })),
  uploadSmsMedia: multipart('/communications/sms/upload-media', (file: Blob) => {
    const form = new FormData();
    form.append('file', file);
    return { form };
  }),
  smsTest: op('POST', '/communications/sms/test', (body: string) => ({ body: { body } })),
  clearSmsTest: op('DELETE', '/communications/sms/test', () => ({ body: {} })),
};

/** An invitation to the organization: `name` only when one was given. */
export interface TeamInvite {
  readonly email: string;
  readonly name?: string;
  readonly role: string;
}

/** The organization's users and seats: invitations, roles, the tabs each user sees, removal. */
export const team = {
  members: op('GET', '/team/members'),
  invite: op('POST', '/team/invite', (invite: TeamInvite) => ({ body: invite })),
  setRole: op('PATCH', '/team/members/{memberId}/role', (role: string) => ({ body: { role } })),
  /** The tab ids the user may see, or null for every tab. */
  setScopes: op('PATCH', '/team/members/{memberId}/scopes', (navScopes: readonly string[] | null) => ({
    body: { nav_scopes: navScopes },
  })),
  remove: op('DELETE', '/team/members/{memberId}'),
};

/** The business modules the account may open, with their navigation items. */
export const modules = {
  manifest: op('GET', '/modules/manifest'),
};

/** The window of events to read, as ISO texts, and the calendars to read them from. */
export interface CalendarEventRange {
  readonly timeMin: string;
  readonly timeMax: string;
  /** Sent joined by commas only when given. */
  readonly calendarIds?: readonly string[];
}

/** The user's connected calendar, read and written through the cloud. */
export const calendar = {
  listCalendars: op('GET', '/calendar/calendars'),
  listEvents: op('GET', '/calendar/events', (range: CalendarEventRange) => ({
    query: {
      time_min: range.timeMin,
      time_max: range.timeMax,
      // One text: the ids hold "@" and "#", so the joined list is encoded whole.
      calendar_ids: range.calendarIds?.join(','),
    },
  })),
  createEvent: op('POST', '/calendar/events', record),
  updateEvent: op('PUT', '/calendar/events/{eventId}', record),
  deleteEvent: op('DELETE', '/calendar/events/{eventId}', (calendarId: string) => ({
    query: { calendar_id: calendarId },
  })),
  approveEvent: op('POST', '/calendar/events/{eventId}/approve'),
  declineEvent: op('POST', '/calendar/events/{eventId}/decline'),
  sync: op('POST', '/calendar/sync'),
};

/** Which contacts to list: a search text and a type ("all" for any). */
export interface ContactFilter {
  readonly search?: string;
  readonly type?: string;
  readonly limit?: number;
}

/** The business tenant's property-management records, read-only: properties, contacts, leases, work orders and money. */
export const propertyManagement = {
  properties: op('GET', '/modules/property_management/properties', () => ({ query: { limit: 200 } })),
  property: op('GET', '/modules/property_management/properties/{propertyId}'),
  /** The contacts (prospects, tenants, vendors, owners) matching a search and a type. */
  contacts: op('GET', '/modules/property_management/contacts', (filter: ContactFilter) => ({
    query: {
      search: filter.search ? filter.search : undefined,
      type: filter.type && filter.type !== 'all' ? filter.type : undefined,
      limit: filter.limit,
    },
  })),
  owner: op('GET', '/modules/property_management/contacts/owner/{contactId}'),
  prospect: op('GET', '/modules/property_management/contacts/prospect/{contactId}'),
  tenant: op('GET', '/modules/property_management/contacts/tenant/{contactId}'),
  leases: op('GET', '/modules/property_management/leases', () => ({ query: { limit: 500 } })),
  workOrders: op('GET', '/modules/property_management/work-orders', () => ({ query: { limit: 200 } })),
  workOrder: op('GET', '/modules/property_management/work-orders/{workOrderId}'),
  /** One month as "YYYY-MM"; without it, the cloud's current month. */
  financials: op('GET', '/modules/property_management/financials', (month?: string) => ({
    query: { month: month || undefined },
  })),
};

/** Which imported records to list: a record type (none for all) and a search text. */
export interface OrgRecordFilter {
  readonly recordType?: string | null;
  readonly search?: string;
}

/** The organization's business systems as data sources, and the records the cloud imported from them. */
export const orgData = {
  sources: op('GET', '/org-data/sources'),
  addSource: op('POST', '/org-data/sources', record),
  sync: op('POST', '/org-data/sources/{sourceId}/sync'),
  removeSource: op('DELETE', '/org-data/sources/{sourceId}'),
  recordTypes: op('GET', '/org-data/record-types'),
  records: op('GET', '/org-data/records', (filter: OrgRecordFilter = {}) => ({
    query: {
      limit: 100,
      record_type: filter.recordType || undefined,
      search: filter.search ? filter.search : undefined,
    },
  })),
};

/** The credit wallet and its spending, card set-up, automatic top-ups, credit packs, offers and invoices. */
export const credits = {
  wallet: op('GET', '/billing/wallet'),
  ledger: op('GET', '/billing/ledger', (limit: number) => ({ query: { limit } })),
  setupIntent: op('POST', '/billing/setup-intent'),
  autoRecharge: op('GET', '/billing/auto-recharge'),
  updateAutoRecharge: op('PATCH', '/billing/auto-recharge', record),
  packs: op('GET', '/billing/credit-packs'),
  invoices: op('GET', '/billing/invoices', (limit: number) => ({ query: { limit } })),
  createOffer: op('POST', '/billing/offer', (shortfallMillicredits: number, context: string) => ({
    body: { shortfall_millicredits: shortfallMillicredits, context },
  })),
  acceptOffer: op('POST', '/billing/offer/accept', (offerId: string) => ({
    body: { offer_id: offerId, choice: 'top_up', embedded: true },
  })),
};

export type SupportCategory = 'bug' | 'feature' | 'billing' | 'other';

export interface SupportTicket {
  readonly category: SupportCategory;
  readonly subject: string;
  readonly body: string;
}

/** A ticket for the support team, answered at the account's email. */
export const support = {
  submitTicket: op('POST', '/support/ticket', (ticket: SupportTicket) => ({ body: ticket })),
};

/** Every session of the account ended, this one included, once the cloud confirms it. */
export const deviceSessions = {
  revokeAllDevices: op('POST', '/auth/revoke-all-devices'),
};

/** The getting-started checklist and the first tasks offered with it. */
export const onboardingChecklist = {
  get: op('GET', '/onboarding/checklist'),
  complete: op('POST', '/onboarding/checklist/{itemId}/complete'),
  dismiss: op('POST', '/onboarding/checklist/dismiss'),
  collapse: op('POST', '/onboarding/checklist/collapse', (collapsed: boolean) => ({ body: { collapsed } })),
  reset: op('POST', '/onboarding/checklist/reset'),
  firstTaskSuggestions: op('GET', '/onboarding/first-task-suggestions'),
  startFirstTask: op('POST', '/onboarding/first-task-suggestions/{suggestionId}/start'),
};

/** A named set of system figures, such as "tasks": {metrics}. */
export const dataCatalog = {
  getSystem: op('GET', '/data-catalog/system/{systemId}'),
};

/** Which records of a data collection to read. */
export interface RecordQuery {
  readonly limit: number;
  readonly sort?: { readonly field: string; readonly dir: string };
  readonly filter?: { readonly field: string; readonly value: string };
}

/** The records of a data collection: {records, total}, `total` counted before the limit. */
export const dataCollections = {
  listRecords: op('GET', '/data-collections/{collectionId}/records', (query: RecordQuery) => ({
    query: {
      limit: query.limit,
      sort: query.sort?.field,
      sort_dir: query.sort?.dir,
      filter_field: query.filter?.field,
      filter_value: query.filter?.value,
    },
  })),
};

/** One record of a data collection, whichever collection holds it: `data` holds only the changed fields. */
export const dataRecords = {
  update: op('PATCH', '/data-records/{recordId}', (data: Readonly<Record<string, unknown>>) => ({ body: { data } })),
  delete: op('DELETE', '/data-records/{recordId}'),
};
