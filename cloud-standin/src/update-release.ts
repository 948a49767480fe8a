// The release the stand-in offers to the host's updater: a manifest, the
// program bytes it points at, and minisign signatures made with a key created
// at start (never written anywhere), so the host can be given its public key.
import { createHash, generateKeyPairSync, randomBytes, sign, type KeyObject } from 'node:crypto';

/** The manifest's platform key of the machine the tests run on. */
export const UPDATE_PLATFORM = 'linux-x86_64';
/** Where the program bytes are served, outside /api. */
export const UPDATE_DOWNLOAD_PATH = '/downloads/olvy-os';

export interface UpdateRelease {
  readonly version: string;
  readonly notes: string;
  readonly pub_date: string;
  readonly payload: Buffer;
  readonly signature: 'valid' | 'invalid';
}

export class UpdateSigner {
  private readonly keyId = randomBytes(8);
  private readonly privateKey: KeyObject;
  private readonly publicKey: Buffer;

  constructor() {
    const pair = generateKeyPairSync('ed25519');
    this.privateKey = pair.privateKey;
    const jwk = pair.publicKey.export({ format: 'jwk' });
    this.publicKey = Buffer.from(jwk.x ?? '', 'base64url');
  }

  /** The public-key file as the host takes it: base64 of its two lines. */
  publicKeyForHost(): string {
    const id = Buffer.from(this.keyId).reverse().toString('hex').toUpperCase();
    const line = Buffer.concat([Buffer.from('Ed'), this.keyId, this.publicKey]).toString('base64');
    return Buffer.from(`untrusted comment: minisign public key ${id}\n${line}\n`).toString('base64');
  }

  /** The signature file of `bytes` (pre-hashed form), base64 as a manifest carries it. */
  signatureFor(bytes: Buffer, file: string): string {
    const digest = createHash('blake2b512').update(bytes).digest();
    const signature = sign(null, digest, this.privateKey);
    const comment = `timestamp:${Math.floor(Date.now() / 1000)}\tfile:${file}`;
    const global = sign(null, Buffer.concat([signature, Buffer.from(comment)]), this.privateKey);
    const line = Buffer.concat([Buffer.from('ED'), this.keyId, signature]).toString('base64');
    const text =
      'untrusted comment: signature from the cloud stand-in\n' +
      `${line}\ntrusted comment: ${comment}\n${global.toString('base64')}\n`;
    return Buffer.from(text).toString('base64');
  }

  /**
   * The manifest for `release`, its program served at `origin` + the download
   * path. An "invalid" signature is a real signature of other bytes.
   */
  manifestFor(release: UpdateRelease, origin: string): Record<string, unknown> {
    const signed = release.signature === 'valid' ? release.payload : Buffer.concat([release.payload, Buffer.from([0])]);
    return {
      version: release.version,
      notes: release.notes,
      pub_date: release.pub_date,
      platforms: {
        [UPDATE_PLATFORM]: {
          url: `${origin}${UPDATE_DOWNLOAD_PATH}`,
          signature: this.signatureFor(signed, 'olvy-os'),
        },
      },
    };
  }
}
