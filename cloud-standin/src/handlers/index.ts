// Hand-written answers, by catalogue operation name; every other route goes to
// the generic store.
import type { RouteTable } from '../routes';
import { accountHandlers } from './account';
import { approvalHandlers } from './approvals';
import { automationHandlers } from './automations';
import { authHandlers } from './auth';
import { billingHandlers } from './billing';
import { calendarHandlers } from './calendar';
import { checklistHandlers } from './checklist';
import { communicationHandlers } from './communications';
import { conversationHandlers } from './conversations';
import { customConfigHandlers } from './custom-config';
import { dashboardHandlers } from './dashboards';
import { dataCatalogHandlers } from './data-catalog';
import { feedbackHandlers } from './feedback';
import { fileHandlers } from './files';
import { goalHandlers } from './goals';
import { helperHandlers } from './helpers';
import { integrationHandlers } from './integrations';
import { knowledgeHandlers } from './knowledge';
import { libraryHandlers } from './library';
import { livekitHandlers } from './livekit';
import { localSessionHandlers } from './local-sessions';
import { localTurnHandlers } from './local-turns';
import { machineHandlers } from './machine';
import { memoryGraphHandlers } from './memory-graph';
import { miscHandlers } from './misc';
import { notificationHandlers } from './notifications';
import { onboardingHandlers } from './onboarding';
import { orgDataHandlers } from './org-data';
import { portalHandlers } from './portals';
import { propertyManagementHandlers } from './property-management';
import { skillPackHandlers } from './skill-packs';
import { taskHandlers } from './tasks';
import { teamHandlers } from './team';
import { streamHandlers } from './streams';
import { toolHandlers } from './tools';
import type { HandlerTable } from './types';
import { voiceHandlers } from './voices';
import { workerHandlers } from './workers';

export const handlers: HandlerTable = {
  ...authHandlers,
  ...conversationHandlers,
  ...helperHandlers,
  ...customConfigHandlers,
  ...streamHandlers,
  ...machineHandlers,
  ...miscHandlers,
  ...knowledgeHandlers,
  ...fileHandlers,
  ...libraryHandlers,
  ...skillPackHandlers,
  ...integrationHandlers,
  ...localSessionHandlers,
  ...localTurnHandlers,
  ...approvalHandlers,
  ...toolHandlers,
  ...calendarHandlers,
  ...propertyManagementHandlers,
  ...automationHandlers,
  ...orgDataHandlers,
  ...workerHandlers,
  ...billingHandlers,
  ...feedbackHandlers,
  ...voiceHandlers,
  ...livekitHandlers,
  ...memoryGraphHandlers,
  ...onboardingHandlers,
  ...checklistHandlers,
  ...communicationHandlers,
  ...accountHandlers,
  ...notificationHandlers,
  ...taskHandlers,
  ...dataCatalogHandlers,
  ...dashboardHandlers,
  ...goalHandlers,
  ...teamHandlers,
  ...portalHandlers,
};

/** A handler whose name left the catalogue would never be reached: refuse to start instead. */
export function checkHandlers(routes: RouteTable, table: HandlerTable = handlers): void {
  const stray = Object.keys(table).filter((name) => !routes.named(name));
  if (stray.length > 0) {
    throw new Error(`These handlers name no catalogue operation: ${stray.join(', ')}.`);
  }
}
