// Consent for driving applications: grants, revocations and the grant requests.
import { call, invokeNative, subscribe } from './native-call';

export interface AppGrant {
  readonly bundle_id: string;
  readonly [field: string]: unknown;
}

export const connectApp = (app: string, action: string) => invokeNative<string>('local_connect_app', { app, action });

export const grantApp = (app: string) => invokeNative<AppGrant>('local_grant_app', { app });

export const listAppGrants = call<AppGrant[]>('local_list_app_grants');
export const localAppIcon = (app: string) => invokeNative<string | null>('local_app_icon', { app });
export const respondToGrantRequest = (nonce: string, allow: boolean) =>
  invokeNative<void>('local_grant_request_respond', { nonce, allow });
export const revokeApp = (bundleId: string) => invokeNative<void>('local_revoke_app', { bundleId });

export const listenForKeshGrantRequests = subscribe<unknown>('olvy-grant-request');
