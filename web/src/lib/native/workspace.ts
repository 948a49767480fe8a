// The workspace folder, the folders the user granted, and opening files.
import { BRIDGE_LOG_PREFIX, invokeNative, isDesktopShell } from './native-call';

export interface GrantedFolder {
  readonly path: string;
  readonly label: string;
  readonly granted_at: string;
}

export interface WorkspaceInfo {
  readonly root_path: string;
  readonly workspace_path: string;
  readonly exists: boolean;
  readonly granted_folders: readonly GrantedFolder[];
  readonly storage_bytes: number;
}

/** Placeholder workspace record outside the desktop shell. */
export const BROWSER_WORKSPACE: WorkspaceInfo = {
  root_path: '~/VeziRA',
  workspace_path: '~/VeziRA/workspace',
  exists: false,
  granted_folders: [],
  storage_bytes: 0,
};

export const ensureFolderAccess = (path: string, action: string) =>
  invokeNative<void>('local_ensure_folder', { path, action });

export async function getWorkspaceInfo(): Promise<WorkspaceInfo> {
  if (!isDesktopShell()) return BROWSER_WORKSPACE;
  return invokeNative<WorkspaceInfo>('get_workspace_info');
}

export async function grantFolderAccess(path: string, label: string): Promise<GrantedFolder[]> {
  if (!isDesktopShell()) return [];
  return invokeNative<GrantedFolder[]>('grant_folder_access', { path, label });
}

export async function isPathAccessible(path: string): Promise<boolean> {
  if (!isDesktopShell()) return false;
  return invokeNative<boolean>('is_path_accessible', { path });
}

export async function openFileNatively(path: string): Promise<void> {
  try {
    await invokeNative<void>('open_file', { path });
  } catch (error) {
    console.error(`${BRIDGE_LOG_PREFIX} Failed to open file natively:`, error);
  }
}

export async function revokeFolderAccess(path: string): Promise<GrantedFolder[]> {
  if (!isDesktopShell()) return [];
  return invokeNative<GrantedFolder[]>('revoke_folder_access', { path });
}

/** A path the user chose in a save dialog, and the one-time token that lets the host write there. */
export interface DialogGrant {
  readonly path: string;
  readonly token: string;
}

/** The save dialog; null when the user cancelled it. */
export const pickSavePath = (defaultName: string) =>
  invokeNative<DialogGrant | null>('pick_save_path', { defaultName });

/** Writes `content` to the path a save dialog answered, with that dialog's token. */
export const exportToPath = (content: string, filename: string, grant: DialogGrant) =>
  invokeNative<void>('export_to_path', { content, filename, targetPath: grant.path, token: grant.token });

/** The folder dialog; null when the user cancelled it. Its token may be spent on many writes below the folder. */
export const pickFolderPath = () => invokeNative<DialogGrant | null>('pick_folder_path');

/** Makes `path` (and the folders above it) below a chosen folder, with that dialog's token. */
export const ensureFolderAtPath = (path: string, token: string) =>
  invokeNative<void>('ensure_folder_at_path', { path, token });

/** Writes `bytes` to `targetPath` below a chosen folder, with that dialog's token. */
export const exportBytesToPath = (bytes: Uint8Array, targetPath: string, token: string) =>
  invokeNative<void>('export_bytes_to_path', { bytes: Array.from(bytes), targetPath, token });
