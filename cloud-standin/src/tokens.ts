// Session tokens (signed JWTs) and rotating refresh tokens. The signing key is
// made fresh at every start and reset, so no token outlives either.
import { createHash, createHmac, randomBytes, timingSafeEqual } from 'node:crypto';

/** `tool`: a local tool's bearer for the MCP endpoint, refused everywhere else. */
export type TokenUse = 'access' | 'mfa' | 'tool';

export interface Claims {
  readonly sub: string;
  readonly typ: TokenUse;
  readonly tenant_id: string;
  readonly tenant_type: 'personal' | 'business';
  readonly org_slug: string;
  readonly iat: number;
  readonly exp: number;
}

const base64url = (data: Buffer | string) => Buffer.from(data).toString('base64url');
const digest = (token: string) => createHash('sha256').update(token).digest('hex');

interface RefreshRecord {
  readonly userId: string;
  readonly deviceId: string | null;
}

export class TokenService {
  private key = randomBytes(32);
  /** Refresh tokens by their digest: the tokens themselves are never kept. */
  private readonly refresh = new Map<string, RefreshRecord>();

  constructor(
    private readonly now: () => number,
    private readonly accessSeconds: number,
    private readonly mfaSeconds = 300,
  ) {}

  sign(claims: Omit<Claims, 'iat' | 'exp'>): string {
    const iat = Math.floor(this.now() / 1000);
    const exp = iat + (claims.typ === 'mfa' ? this.mfaSeconds : this.accessSeconds);
    const head = base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
    const body = base64url(JSON.stringify({ ...claims, iat, exp }));
    return `${head}.${body}.${this.signature(`${head}.${body}`)}`;
  }

  /** The claims of a well-signed, unexpired token of the given use; undefined otherwise. */
  verify(token: string, uses: readonly TokenUse[]): Claims | undefined {
    const [head, body, signature] = token.split('.');
    if (!head || !body || !signature) return undefined;
    const expected = Buffer.from(this.signature(`${head}.${body}`));
    const given = Buffer.from(signature);
    if (expected.length !== given.length || !timingSafeEqual(expected, given)) return undefined;
    let claims: Claims;
    try {
      claims = JSON.parse(Buffer.from(body, 'base64url').toString('utf8')) as Claims;
    } catch {
      return undefined;
    }
    if (!uses.includes(claims.typ)) return undefined;
    return claims.exp * 1000 > this.now() ? claims : undefined;
  }

  issueRefresh(userId: string, deviceId: string | null): string {
    const token = randomBytes(32).toString('base64url');
    this.refresh.set(digest(token), { userId, deviceId });
    return token;
  }

  /** Takes a refresh token out of use and answers whose it was. */
  consumeRefresh(token: string): RefreshRecord | undefined {
    const key = digest(token);
    const record = this.refresh.get(key);
    this.refresh.delete(key);
    return record;
  }

  revokeUser(userId: string): void {
    for (const [key, record] of this.refresh) if (record.userId === userId) this.refresh.delete(key);
  }

  /** Signed tokens made so far stop verifying, as if expired; refresh tokens keep working. */
  retireSigningKey(): void {
    this.key = randomBytes(32);
  }

  /** Ends every session: refresh tokens are forgotten and signed tokens stop verifying. */
  clear(): void {
    this.refresh.clear();
    this.retireSigningKey();
  }

  private signature(input: string): string {
    return createHmac('sha256', this.key).update(input).digest('base64url');
  }
}
