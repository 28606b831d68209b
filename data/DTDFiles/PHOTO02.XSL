<?xml version="1.0" encoding="Shift_JIS"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
	<xsl:output method="html" encoding="Shift_JIS" indent="yes"/>
	<xsl:template match="/">
		<html>
			<head>
				<title>写真管理情報</title>
				<style type="text/css">
					<xsl:text>body { font-family: sans-serif; font-size: 10pt; } table { border-collapse: collapse; margin-bottom: 1em; } th, td { border: 1px solid #808080; padding: 2px 4px; vertical-align: top; } th { background: #e0e8f0; } td.picture { text-align: center; }</xsl:text>
				</style>
			</head>
			<body>
				<h1>写真管理情報</h1>
				<xsl:apply-templates select="photodata/基礎情報"/>
				<xsl:apply-templates select="photodata/ソフトウェア情報"/>
				<xsl:apply-templates select="photodata/工事情報"/>
				<table class="photos">
					<tr>
						<th>シリアル番号</th>
						<th>写真</th>
						<th>写真ファイル日本語名</th>
						<th>写真-大分類</th>
						<th>写真区分</th>
						<th>工種</th>
						<th>種別</th>
						<th>細別</th>
						<th>写真タイトル</th>
						<th>撮影箇所</th>
						<th>撮影年月日</th>
						<th>施工管理値</th>
						<th>請負者説明文</th>
						<th>参考図</th>
					</tr>
					<xsl:apply-templates select="photodata/写真情報"/>
				</table>
			</body>
		</html>
	</xsl:template>
	<xsl:template match="基礎情報 | ソフトウェア情報 | 工事情報">
		<table class="{name()}">
			<tr>
				<th colspan="2">
					<xsl:value-of select="name()"/>
				</th>
			</tr>
			<xsl:for-each select=".//*[not(*)]">
				<tr>
					<th>
						<xsl:value-of select="name()"/>
					</th>
					<td>
						<xsl:value-of select="."/>
					</td>
				</tr>
			</xsl:for-each>
		</table>
	</xsl:template>
	<xsl:template match="写真情報">
		<tr class="photo">
			<td>
				<xsl:value-of select="写真ファイル情報/シリアル番号 | シリアル番号"/>
			</td>
			<td class="picture">
				<xsl:variable name="file" select="string((写真ファイル情報/写真ファイル名 | 写真ファイル名)[1])"/>
				<a href="PIC/{$file}">
					<img src="PIC/{$file}" alt="{$file}" width="160"/>
					<br/>
					<xsl:value-of select="$file"/>
				</a>
			</td>
			<td>
				<xsl:value-of select="写真ファイル情報/写真ファイル日本語名"/>
			</td>
			<td>
				<xsl:value-of select="撮影工種区分/写真-大分類 | 写真-大分類"/>
			</td>
			<td>
				<xsl:value-of select="撮影工種区分/写真区分 | 写真区分"/>
			</td>
			<td>
				<xsl:value-of select="撮影工種区分/工種 | 工種"/>
			</td>
			<td>
				<xsl:value-of select="撮影工種区分/種別 | 種別"/>
			</td>
			<td>
				<xsl:value-of select="撮影工種区分/細別 | 細別"/>
			</td>
			<td>
				<xsl:value-of select="撮影工種区分/写真タイトル | 写真タイトル"/>
			</td>
			<td>
				<xsl:value-of select="撮影情報/撮影箇所 | 撮影箇所"/>
			</td>
			<td>
				<xsl:value-of select="撮影情報/撮影年月日 | 撮影年月日"/>
			</td>
			<td>
				<xsl:value-of select="施工管理値情報/施工管理値"/>
			</td>
			<td>
				<xsl:value-of select="その他/請負者説明文"/>
			</td>
			<td>
				<xsl:for-each select="付加情報/参考図ファイル名 | 参考図ファイル名">
					<a href="DRA/{.}">
						<xsl:value-of select="."/>
					</a>
					<xsl:if test="parent::付加情報 and ../参考図タイトル != ''">
						<xsl:text> </xsl:text>
						<xsl:value-of select="../参考図タイトル"/>
					</xsl:if>
					<br/>
				</xsl:for-each>
			</td>
		</tr>
	</xsl:template>
</xsl:stylesheet>
