// The cloud API catalogue as data: one tree of operation descriptions. `api.ts`
// binds it to the cloud client; the cloud stand-in reads its routes from here.
import { auth, feedback, interviews, onboarding, referral, user } from './account';
import { activeContext, byoSub, conversations, goals, helpers, recurringTasks, tasks } from './companions';
import { artifactSharing, billing, files, knowledge, library, pricing, search, uploads } from './content';
import {
  agentConfig,
  byoSubBackground,
  calendar,
  claudeCode,
  credits,
  deviceSessions,
  emailVerification,
  freshStart,
  localActions,
  modules,
  onboardingChecklist,
  orgData,
  propertyContacts,
  support,
  toolApprovals,
  updates,
  voicePreview,
  livekit,
} from './direct';
import {
  creator,
  devTerminal,
  localIndex,
  localMachine,
  marketplace,
  permissions,
  portals,
  system,
  viewer,
  voices,
  workers,
} from './machine';
import {
  customFunctions,
  customIntegrations,
  integrations,
  skillPacks,
  telegramBots,
  toolsApi,
  webhooks,
} from './tools';
import { catalog, dashboards, memory, memoryGraph, workReports, world, worldSync } from './world';

export const catalogue = {
  auth,
  user,
  onboarding,
  feedback,
  referral,
  interviews,
  conversations,
  byoSub,
  helpers,
  tasks,
  goals,
  recurringTasks,
  activeContext,
  billing,
  pricing,
  files,
  uploads,
  knowledge,
  library,
  artifactSharing,
  search,
  world,
  worldSync,
  dashboards,
  memory,
  memoryGraph,
  workReports,
  catalog,
  integrations,
  telegramBots,
  customIntegrations,
  webhooks,
  customFunctions,
  skillPacks,
  toolsApi,
  portals,
  localMachine,
  localIndex,
  devTerminal,
  permissions,
  viewer,
  marketplace,
  creator,
  voices,
  workers,
  system,
};

export const directCatalogue = {
  localActions,
  emailVerification,
  updates,
  claudeCode,
  credits,
  toolApprovals,
  modules,
  byoSubBackground,
  freshStart,
  calendar,
  propertyContacts,
  orgData,
  support,
  onboardingChecklist,
  voicePreview,
  livekit,
  agentConfig,
  // Named as the cloud names it, beside the catalogue's own sign-in calls.
  auth: deviceSessions,
};

export type { LoginAnswer } from './account';
export type { ContentUrl, CostsOptions } from './content';
export type {
  CalendarEventRange,
  ContactFilter,
  DeviceRegistration,
  LocalActionClaim,
  LocalActionResult,
  OrgRecordFilter,
  SupportCategory,
  SupportTicket,
  VoiceSwapRequest,
  VoiceToken,
  VoiceTokenRequest,
} from './direct';
export type { MemoryGraphQuery } from './world';
export type { TelegramBotFields } from './tools';
export type { CustomInstructions } from './companions';
